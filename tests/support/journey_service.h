#pragma once
// The maker's service as a journey meets it: loopback fakes of its account, lyric and
// WebDAV-connection calls on one port (a journey adds its own calls on http()), one
// user to sign in as, the program pointed at the fakes before its first start, and
// the sign-in as a listener does it (the home page's user block, the login page).

#include "fakes/fake_account.h"
#include "fakes/fake_lyric.h"
#include "fakes/fake_service.h"
#include "fakes/fake_webdav.h"

#include <memory>

class JourneyDriver;

class JourneyService {
public:
    JourneyService();
    ~JourneyService();

    FakeService &http() { return *m_http; }
    FakeAccountService &account() { return *m_account; }
    FakeLyricService &lyrics() { return *m_lyrics; }
    FakeWebdavConnections &webdav() { return *m_webdav; }

    static constexpr qint64 uid = 7;
    static const QString userName; // "listener"
    static const QString password;

    // Before the program's first start: its settings hold the fakes' address (written
    // into the database it will open, which the driver's home keeps). False with `error`.
    bool pointProgram(JourneyDriver &d, QString *error);
    // From the home tab: the user block, the login page with the user's id and password,
    // the agreement; true once the home tab shows the user's name.
    bool signIn(JourneyDriver &d);

private:
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeAccountService> m_account;
    std::unique_ptr<FakeLyricService> m_lyrics;
    std::unique_ptr<FakeWebdavConnections> m_webdav;
};
