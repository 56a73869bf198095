#pragma once

#include "store/user/user_ports.h"

#include <QStringList>

#include <memory>

// A store's sign-in and sign-out steps, recorded into one shared list as "<name>.in(<isInitApp>)"
// and "<name>.out".
class RecordingSessionHooks final : public IUserSessionHooks {
public:
    RecordingSessionHooks(QString name, std::shared_ptr<QStringList> calls)
        : m_name(std::move(name))
        , m_calls(std::move(calls))
    {
    }
    QCoro::Task<> signIn_todo(bool isInitApp) override
    {
        *m_calls << m_name + (isInitApp ? QStringLiteral(".in(init)") : QStringLiteral(".in"));
        co_return;
    }
    QCoro::Task<> signOut_todo() override
    {
        *m_calls << m_name + QStringLiteral(".out");
        co_return;
    }

private:
    QString m_name;
    std::shared_ptr<QStringList> m_calls;
};

class FixedUserSettings final : public IUserSettingsPort {
public:
    bool offline = false;
    qint64 lastVersion = 1700;
    bool offlineInitApp() const override { return offline; }
    qint64 lastStartAppVersion() const override { return lastVersion; }
};

// Drive token renewal as a script: counts the calls, answers the token set (or none).
class ScriptedDriveRefresh final : public IDriveTokenRefreshPort {
public:
    std::optional<AliDriveToken_c> ali;
    std::optional<BaiduPanToken_c> baidu;
    QStringList refreshTokens; // in the order asked
    QCoro::Task<std::optional<AliDriveToken_c>> refreshAliDriveToken(QString refreshToken) override
    {
        refreshTokens << refreshToken;
        co_return ali;
    }
    QCoro::Task<std::optional<BaiduPanToken_c>> refreshBaiduPanToken(QString refreshToken) override
    {
        refreshTokens << refreshToken;
        co_return baidu;
    }
};
