/*
 * Edits the server address and three request headers, tests the address and stores it as the
 * program's server. Apply normalises the base address and derives the header boxes from it, and
 * probe asks for a status using the boxes as they stand. Save checks the boxes, has a signed-in
 * user confirm a change, forgets the sign-in, writes the shared MyUrl_e values and then leaves the
 * page. Outside work goes through the functions of ServerSettingPort, and the page tests that each
 * is set before calling it.
 */
#include "app/settings/server_setting_page.h"

#include "app/cloud/ask_confirm.h"
#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/util/url.h"
#include "store/shell/global_store.h"
#include "store/user/user_store.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

// Demands a closing slash, the same one that apply() appends when it is missing.
const QString ServerNetWorkSettingPage::basePattern = QStringLiteral("^http[s]?://.*/$");
const QString ServerNetWorkSettingPage::signOutTitle = QStringLiteral("是否更换服务器?");
const QString ServerNetWorkSettingPage::signOutText = QStringLiteral("更换服务器将退出当前登录的账号，之后需要在新的服务器上重新登录");

namespace {

// The coroutines take their stores as parameters, so a port dropped meanwhile leaves them sound.
QCoro::Task<qint64> probeServer(QPointer<GlobalStore> global, QString prefix, MyHeaders headers)
{
    // A store that is gone is reported as 500, which statusText shows as a server error.
    if (!global)
        co_return 500;
    auto asking = global->getServerAvailable(std::move(headers), std::move(prefix));
    co_return co_await asking;
}

QCoro::Task<> forgetServerSignIn(QPointer<UserStore> user)
{
    if (user) {
        auto out = user->forgetSignIn();
        co_await out;
    }
}

// Hands the MyUrl_e values to the net manager and then persists them. It takes no values itself,
// so the caller must have assigned all four before.
QCoro::Task<bool> saveServer(WvnNetManager_c *net)
{
    if (net)
        net->setServer(MyUrl_e::myUrl_host, MyUrl_e::myUrl_origin, MyUrl_e::myUrl_prefix, MyUrl_e::myUrl_referer);
    auto writing = MyUrl_e::save_myServer();
    co_return co_await writing;
}

} // namespace

ServerSettingPort ServerSettingPort::program(GlobalStore *global, UserStore *user, WvnNetManager_c *net)
{
    ServerSettingPort p;
    p.probe = [global = QPointer<GlobalStore>(global)](QString prefix, MyHeaders headers) {
        return probeServer(global, std::move(prefix), std::move(headers));
    };
    p.forgetSignIn = [user = QPointer<UserStore>(user)] { return forgetServerSignIn(user); };
    // With the user store gone this is false, so saveDo asks no question.
    p.signedIn = [user = QPointer<UserStore>(user)] { return user && user->isLogin(); };
    p.confirm = [](QString title, QString text) { return askConfirm(std::move(title), std::move(text)); };
    // net is a plain pointer, unlike the two stores, so it has to outlive the port. Null skips
    // only the setServer step; the values are still written.
    p.save = [net] { return saveServer(net); };
    return p;
}

std::optional<QString> ServerNetWorkSettingPage::statusText(qint64 status)
{
    switch (status) {
    case 200: return QStringLiteral("服务器正常可用");
    case 400: return QStringLiteral("服务器不可工作");
    case 401: return QStringLiteral("服务器忙碌");
    case 402: return QStringLiteral("服务器正在更新");
    case 500: return QStringLiteral("服务器异常");
    default: return std::nullopt;
    }
}

ServerNetWorkSettingPage::ServerNetWorkSettingPage(ServerSettingPort port, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_baseUrl(new MyTextBox(this))
    , m_referer(new MyTextBox(this))
    , m_origin(new MyTextBox(this))
    , m_host(new MyTextBox(this))
    , m_saveTap(new MyAsyncTap(this))
    , m_port(std::move(port))
{
    // The boxes start from the values in use, so saving an untouched page counts as no change and
    // signs nobody out.
    m_baseUrl->setValue(MyUrl_e::myUrl_prefix);
    m_referer->setValue(MyUrl_e::myUrl_referer);
    m_origin->setValue(MyUrl_e::myUrl_origin);
    m_host->setValue(MyUrl_e::myUrl_host);
    m_saveTap->setAction([this] { return saveDo(); });
    if (navigator) // made while its page is pushed: the top page is this one
        m_place.take(*navigator);
}

ServerNetWorkSettingPage::~ServerNetWorkSettingPage() = default;

void ServerNetWorkSettingPage::apply()
{
    QString url = m_baseUrl->value();
    // Removes whitespace everywhere and not just at the ends: "a b" becomes "ab".
    url.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!url.endsWith(u'/'))
        url += u'/';
    // Checked before a box is written, so a refused address leaves all four as typed.
    const QString why = MyUrl_e::checkBaseUrl(url);
    if (!why.isEmpty()) {
        MyPopup::showSWinToast(why);
        return;
    }
    m_baseUrl->setValue(url);
    // Path parts are dropped: a base ending in /api/ gives a referer of the origin plus one slash.
    // If no origin can be read, both boxes keep their text.
    if (const auto origin = MyNet_c::getUrlOrigin(url)) {
        m_referer->setValue(*origin + u'/');
        m_origin->setValue(*origin);
    }
    if (const auto host = MyNet_c::getUrlHost(url))
        m_host->setValue(*host);
    emit applied();
}

void ServerNetWorkSettingPage::probe()
{
    detach(probeDo(), "ServerNetWorkSettingPage.probe");
}

QCoro::Task<> ServerNetWorkSettingPage::probeDo()
{
    const QString url = m_baseUrl->value();
    const QString why = MyUrl_e::checkBaseUrl(url);
    if (!why.isEmpty()) {
        MyPopup::showSWinToast(why);
        co_return;
    }
    // Each probe takes a new ticket, which makes the earlier ones stale. If A is started and then
    // B, a late answer to A is dropped and cannot overwrite the status of B.
    const Generation::Ticket ticket = m_probes.next();
    m_underTest = url;
    m_status = QStringLiteral("正在检测中...");
    emit probeChanged();
    if (!m_port.probe)
        co_return;
    // the probe goes out as a stranger: no token, no sign-in, nothing kept
    MyHeaders headers{{QStringLiteral("Referer"), m_referer->value()},
                      {QStringLiteral("Origin"), m_origin->value()},
                      {QStringLiteral("Host"), m_host->value()}};
    const auto alive = m_alive.watch();
    auto asking = m_port.probe(url, std::move(headers));
    const qint64 status = co_await asking;
    // The token is tested first, because m_probes is a member and must not be read once the page
    // is gone.
    if (!alive || !m_probes.isCurrent(ticket))
        co_return;
    if (const auto text = statusText(status)) {
        m_status = *text;
        emit probeChanged();
    }
}

QCoro::Task<> ServerNetWorkSettingPage::saveDo()
{
    // Takes the box as typed: unlike apply(), it strips no spaces and adds no slash.
    const QString url = m_baseUrl->value();
    const QString why = MyUrl_e::checkBaseUrl(url);
    if (!why.isEmpty()) {
        MyPopup::showSWinToast(why);
        co_return;
    }
    // All three headers are checked before anything is stored, so one refused value stops the
    // whole save.
    for (MyTextBox *box : {m_referer, m_origin, m_host}) {
        if (!MyUrl_e::isHeaderValue(box->value())) {
            MyPopup::showSWinToast(MyUrl_e::refusedText);
            co_return;
        }
    }
    // Copies taken before the first wait; the comparison, the question and the final assignment
    // all use the same four texts.
    const QString referer = m_referer->value(), origin = m_origin->value(), host = m_host->value();
    const bool changed = url != MyUrl_e::myUrl_prefix || referer != MyUrl_e::myUrl_referer
        || origin != MyUrl_e::myUrl_origin || host != MyUrl_e::myUrl_host;
    const auto alive = m_alive.watch();
    // another server signs the user out: they are asked first
    if (changed && m_port.signedIn && m_port.signedIn() && m_port.confirm) {
        auto asking = m_port.confirm(signOutTitle, signOutText);
        if (!co_await asking || !alive)
            co_return;
        // the boxes may have changed while the question was open: what was asked about is saved
        if (url != m_baseUrl->value() || referer != m_referer->value() || origin != m_origin->value()
            || host != m_host->value())
            co_return;
    }
    // Depends only on the change, not on signedIn, so it also runs when no question was asked.
    if (changed && m_port.forgetSignIn) {
        // the old service's credentials never reach the new one
        auto forgetting = m_port.forgetSignIn();
        co_await forgetting;
    }
    // The save function reads these shared values, so all four are assigned before it is called.
    MyUrl_e::myUrl_prefix = url;
    MyUrl_e::myUrl_referer = referer;
    MyUrl_e::myUrl_origin = origin;
    MyUrl_e::myUrl_host = host;
    if (m_port.save) {
        auto saving = m_port.save();
        co_await saving;
    }
    if (!alive)
        co_return;
    m_place.back();
}
