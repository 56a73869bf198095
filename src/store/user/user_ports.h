#pragma once

#include "entity/tokens.h"

#include <qcoro/qcorotask.h>

#include <optional>

// What the user store asks of its neighbours. The application root installs them;
// one left empty means that store does not exist (yet), and the step is skipped.

// A store that keeps data of the signed-in user: it loads it after a sign-in and
// drops it at sign-out. The playlist, lyric and WebDAV stores implement it.
class IUserSessionHooks {
public:
    virtual ~IUserSessionHooks() = default;
    // After a sign-in, and once at start-up when a stored session was restored (isInitApp).
    virtual QCoro::Task<> signIn_todo(bool isInitApp) = 0;
    // At sign-out: drop everything of the user that was signed in.
    virtual QCoro::Task<> signOut_todo() = 0;
};

// The setting store's values the user store reads.
class IUserSettingsPort {
public:
    virtual ~IUserSettingsPort() = default;
    // Start without asking the service: the user's information then comes from its cached row.
    virtual bool offlineInitApp() const = 0;
    // The version of the previous start (for the silent sign-in's log).
    virtual qint64 lastStartAppVersion() const = 0;
};

// The drive clients' renewal of a bound account's token (the outside-source plug-ins).
class IDriveTokenRefreshPort {
public:
    virtual ~IDriveTokenRefreshPort() = default;
    // A new token for a refresh token; none when the drive refused or could not be reached.
    virtual QCoro::Task<std::optional<AliDriveToken_c>> refreshAliDriveToken(QString refreshToken) = 0;
    virtual QCoro::Task<std::optional<BaiduPanToken_c>> refreshBaiduPanToken(QString refreshToken) = 0;
};

struct UserStorePorts {
    IUserSessionHooks *playlist = nullptr; // signed in first, signed out first
    IUserSessionHooks *lyric = nullptr;    // sign-out only: a lyric has no sign-in work
    IUserSessionHooks *webdav = nullptr;   // its sign-out is not waited for
    IUserSettingsPort *settings = nullptr;
    IDriveTokenRefreshPort *drives = nullptr;
};
