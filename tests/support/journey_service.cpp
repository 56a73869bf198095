/*
 * Stands up loopback fakes of the account, lyric and WebDAV-connection calls on one shared HTTP
 * fake, and takes a journey through signing in to them. pointProgram() has to come before the
 * program's first start, because it writes the fakes' address into the database the program will
 * open. signIn() then works the visible login page as the one user added in the constructor.
 */
#include "support/journey_service.h"

#include "database/manager/database.h"
#include "platform/folders.h"
#include "quillon/util/json.h"
#include "quillon/util/setting_keys/service.h"
#include "support/journey_driver.h"

#include <qcoro/qcorotask.h>

const QString JourneyService::userName = QStringLiteral("listener");
const QString JourneyService::password = QStringLiteral("Listen.pw2024");

JourneyService::JourneyService()
    : m_http(std::make_unique<FakeService>())
    , m_account(std::make_unique<FakeAccountService>(*m_http))
    , m_lyrics(std::make_unique<FakeLyricService>(*m_http))
{
    m_account->addUser(uid, userName, QStringLiteral("listener@mail.test"), password);
    // The lyric and WebDAV fakes ask the account fake whose session a token is, through this plain
    // pointer. It stays valid because m_account is declared before both of them and so is
    // destroyed after them.
    FakeAccountService *account = m_account.get();
    const auto session = [account](const QByteArray &jwt) { return account->sessionUid(jwt); };
    m_lyrics->sessionUid = session;
    m_webdav = std::make_unique<FakeWebdavConnections>(*m_http, session);
}

JourneyService::~JourneyService() = default;

bool JourneyService::pointProgram(JourneyDriver &d, QString *error)
{
    // the program keeps its files where the test can reach them with the program's own code
    const QString base = d.home() + QStringLiteral("/wavenest");
    d.setProgramEnv(QStringLiteral("WAVENEST_FOLDERS"), base);
    // The test process borrows the program's folders for this write only; the earlier base is put
    // back on success and failure alike.
    const QString before = Folders::redirectedBase();
    Folders::redirect(base);
    QString why;
    bool ok = QCoro::waitFor(WvnDataBase::initDataBase(&why));
    if (ok) {
        Json server = Json::object();
        server["prefix"] = m_http->prefix();
        server["referer"] = m_http->prefix();
        server["origin"] = m_http->baseUrl();
        server["host"] = m_http->baseUrl().mid(QStringLiteral("http://").size());
        ok = QCoro::waitFor(WvnDataBase::setSingle(JsonHelper::dump(server), WvnSettingKey::MyServer));
        if (!ok)
            why = QStringLiteral("the service's address was not written");
        // Closed while the redirect still holds, before the program opens the same database.
        WvnDataBase::closeForTests();
    }
    Folders::redirect(before);
    if (!ok && error)
        *error = why;
    return ok;
}

bool JourneyService::signIn(JourneyDriver &d)
{
    // the user block of the home tab leads a guest to the login page
    if (!d.waitFor([&d] {
            return d.page() == QStringLiteral("/user/login")
                || (d.find(QStringLiteral("点击登录账号")) && d.clickText(QStringLiteral("点击登录账号"), false, 2000)
                    && d.waitPage(QStringLiteral("/user/login"), 3000));
        }, 30000))
        return false;
    // Each try clicks the field again and selects its content, so a retry replaces half-typed text
    // instead of adding to it.
    const auto fill = [&d](const QString &label, const QString &text) {
        return d.waitFor([&] {
            const std::optional<QPoint> at = d.waitRest(label, false, 5000);
            return at && d.click(*at) && d.key(QStringLiteral("ctrl+a")) && d.type(text)
                && d.waitText(text, false, 3000).has_value();
        }, 30000);
    };
    if (!fill(QStringLiteral("用户名/UID/邮箱"), QString::number(uid)))
        return false;
    // a password field shows dots: typed once into a field that has the caret
    const std::optional<QPoint> secret = d.waitRest(QStringLiteral("密码"), false, 5000);
    // Dots cannot be compared with the typed text, so a mistyped password shows only when the last
    // wait runs out.
    if (!secret || !d.click(*secret) || !d.key(QStringLiteral("ctrl+a")) || !d.type(password))
        return false;
    if (!d.clickText(QStringLiteral("同意")) || !d.clickText(QStringLiteral("name:signInBtn")))
        return false;
    // signed in, the login page goes back and the user block names the user
    return d.waitFor([&d] { return d.page() != QStringLiteral("/user/login") && d.find(userName).has_value(); }, 60000);
}
