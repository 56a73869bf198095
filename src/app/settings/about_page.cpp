/*
 * Builds the about page's rows and runs their actions, and loads the licence text shown by a
 * second page. The entries table feeds the page constructor, which turns entries into list rows
 * whose taps start detached coroutines or open a route. The update check and version log come
 * through hooks held in one process-wide object, so they have to be installed before a page is
 * built for their rows to be enabled. The licence loader is held the same way but is looked up at
 * each load, with the asset bundle as fallback.
 */
#include "app/settings/about_page.h"

#include "app/user/login_page.h"
#include "app/shell/route_table.h"
#include "manager/view_str.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/assets.h"
#include "quillon/util/url.h"
#include "store/shell/setting_store.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace {

WvnAboutUpdates &aboutUpdates()
{
    // A function-local static is built on first call, so a setter may run during another file's
    // static initialisation without finding it unconstructed.
    static WvnAboutUpdates u;
    return u;
}

WvnOpenSourceLicensePage::Loader &licenseLoader()
{
    static WvnOpenSourceLicensePage::Loader l;
    return l;
}

const QString emptyAboutText = QStringLiteral("『空空如也』");

} // namespace

namespace WvnAboutInfo {
QString webSite() { return MyUrl_e::myWebOrigin; }
QString sourceRepository() { return QStringLiteral("https://github.com/TavrinMusic/TavrinMusic"); }
QString makerName() { return QStringLiteral("塔文开发组"); }
QString contactMarkdown()
{
    return QStringLiteral("- 邮箱：dev@tavrinmusic.com\n"
                          "- 代码托管：[github.com/TavrinMusic](https://github.com/TavrinMusic)\n"
                          "- 社区：[塔文社区 @TavrinMusic](")
        + webSite() + QStringLiteral("/community)\n");
}
} // namespace WvnAboutInfo

// ---------------------------------------------------------------- about page

QList<WvnAboutPage::Entry> WvnAboutPage::entries()
{
    using A = Action;
    // An entry's target is a web address for Link and a route for Route; the other actions leave
    // it empty because their taps do not read it. The website row passes the same address twice,
    // once as visible text and once as target.
    return {
        {QStringLiteral("download"), WvnViewStr_e::btn_checkUpdate(), QStringLiteral("开发者会不会又偷偷更新了呢"),
         A::CheckUpdate, {}},
        {QStringLiteral("page"), QStringLiteral("更新日志"), QStringLiteral("似乎记录了『塔文』的成长"), A::VersionLog, {}},
        {QStringLiteral("desktop_l"), QStringLiteral("官网"), WvnAboutInfo::webSite(), A::Link, WvnAboutInfo::webSite()},
        {QStringLiteral("user_l"), WvnViewStr_e::btn_contactMe(), WvnAboutInfo::makerName(), A::Contact, {}},
        {QStringLiteral("github"), QStringLiteral("塔文开源计划"), QStringLiteral("Github: TavrinMusic"), A::Link,
         WvnAboutInfo::sourceRepository()},
        {QStringLiteral("plane_l"), QStringLiteral("开源许可"), QStringLiteral("感谢大佬们的支持"), A::Route,
         QString::fromLatin1(licenseRoute)},
        {QStringLiteral("help"), QStringLiteral("使用帮助"), {}, A::Link, WvnWebPages::help()},
        {QStringLiteral("user_book_open"), QStringLiteral("用户协议"), {}, A::Link, WvnWebPages::userAgreement()},
        {QStringLiteral("user_book_close"), QStringLiteral("隐私政策"), {}, A::Link, WvnWebPages::privacyPolicy()},
    };
}

// Replaces both hooks together, so a caller that sets one and leaves the other empty disables the
// other's row on pages built later. Pages that already exist keep their enabled flags.
void WvnAboutPage::setUpdates(WvnAboutUpdates updates) { aboutUpdates() = std::move(updates); }

WvnAboutPage::WvnAboutPage(MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_navigator(navigator)
{
    QList<MySettingListItemData_c> rows;
    for (const Entry &e : entries()) {
        MySettingListItemData_c r;
        r.leaderSvgName = e.icon;
        r.title = e.title;
        r.infoCross = e.info;
        r.trailing = MySettingTrailing_e::Arrow;
        // The tap outlives this loop and the temporary list, so it captures a copy, not the
        // reference.
        const Entry entry = e;
        switch (e.action) {
        // The flag is fixed here, when the row is built; the tap looks the hook up again and does
        // nothing if it has gone.
        case Action::CheckUpdate: r.isEnable = bool(aboutUpdates().check); break;
        case Action::VersionLog: r.isEnable = bool(aboutUpdates().versionLog); break;
        default: break;
        }
        r.onTap = [this, entry](MySimpleListController *, const MySettingListItemData_c &, int) {
            switch (entry.action) {
            case Action::CheckUpdate: detach(checkUpdate(), "WvnAboutPage.checkUpdate"); break;
            case Action::VersionLog: detach(showVersionLog(), "WvnAboutPage.versionLog"); break;
            case Action::Contact: detach(showContact(), "WvnAboutPage.contact"); break;
            case Action::Link: detach(MySheets::showLaunchUrlNamed(entry.title, entry.target), "WvnAboutPage.link"); break;
            case Action::Route:
                if (m_navigator)
                    m_navigator->open(entry.target);
                break;
            }
        };
        rows << r;
    }
    m_controller->update_list(std::move(rows));
    m_controller->setIsAllShimmer();
}

QString WvnAboutPage::productName() { return WvnViewStr_e::main_title(); }

QString WvnAboutPage::versionLine() { return QStringLiteral("V " WVN_VERSION_TEXT " - Public"); }

QString WvnAboutPage::branchLine() { return QStringLiteral("分支: ") + SettingStore::appBranchName; }

void WvnAboutPage::openHiddenSettings()
{
    if (m_navigator)
        m_navigator->open(QString::fromLatin1(hiddenSettingsRoute));
}

QCoro::Task<> WvnAboutPage::checkUpdate()
{
    // Copying the hook into the coroutine frame keeps the callable alive during the wait, even if
    // setUpdates replaces it meanwhile.
    const auto check = aboutUpdates().check;
    if (!check)
        co_return;
    auto running = MyPopup::showLoadingFuture(check(), QStringLiteral("正在检查更新..."));
    const bool found = co_await std::move(running);
    if (!found)
        MyPopup::showSWinToast(WvnViewStr_e::tip_update_alreadyLast());
}

QCoro::Task<> WvnAboutPage::showVersionLog()
{
    const auto fetch = aboutUpdates().versionLog;
    if (!fetch)
        co_return;
    auto fetching = MyPopup::showLoadingFuture(fetch());
    const QString text = co_await std::move(fetching);
    MyBottomSheetOptions o;
    o.contentProperties = {{QStringLiteral("markdown"), text}, {QStringLiteral("emptyText"), emptyAboutText}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("更新日志"),
        WvnRoute_c::shellPage(QStringLiteral("AboutVersionLogSheet.qml")), std::move(o));
    co_await std::move(showing);
}

QCoro::Task<> WvnAboutPage::showContact()
{
    MyBottomSheetOptions o;
    o.contentProperties = {{QStringLiteral("name"), WvnAboutInfo::makerName()},
                           {QStringLiteral("markdown"), WvnAboutInfo::contactMarkdown()}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("开发者"),
        WvnRoute_c::shellPage(QStringLiteral("AboutContactSheet.qml")), std::move(o));
    co_await std::move(showing);
}

// ---------------------------------------------------------------- licence page

void WvnOpenSourceLicensePage::setLoader(Loader loader) { licenseLoader() = std::move(loader); }

WvnOpenSourceLicensePage::WvnOpenSourceLicensePage(QObject *parent)
    : QObject(parent)
    , m_text(emptyAboutText)
{
}

void WvnOpenSourceLicensePage::start() { detach(load(), "WvnOpenSourceLicensePage.load"); }

// Reads the asset on a pool thread and publishes the decoded text after the wait. The loader is
// chosen and copied before the worker starts, so the worker touches neither the page nor the
// shared loader slot, and a later setLoader affects the next load.
QCoro::Task<> WvnOpenSourceLicensePage::load()
{
    const auto alive = m_alive.watch();
    Loader loader = licenseLoader();
    if (!loader)
        loader = [](const QString &name, QString *error) { return MyAssets::load(name, error); };
    struct Read {
        std::optional<QByteArray> bytes;
        QString error;
    };
    auto reading = QtConcurrent::run([loader] {
        Read r;
        r.bytes = loader(QString::fromLatin1(assetName), &r.error);
        return r;
    });
    const Read read = co_await std::move(reading);
    // An empty asset still counts as read; a missing value is what fails. The throw comes before
    // the alive check and uses the worker's result and no member, so it is reached even when the
    // page is gone.
    if (!read.bytes)
        throw std::runtime_error(QStringLiteral("cannot read %1: %2")
                                     .arg(QString::fromLatin1(assetName), read.error)
                                     .toStdString());
    // The page may have been destroyed during the read, so its members are touched after this
    // check and not before.
    if (!alive)
        co_return;
    m_text = QString::fromUtf8(*read.bytes);
    emit textChanged();
}
