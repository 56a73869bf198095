/*
 * Serves the administration pages: a guard, a menu, a form that posts version records and a list
 * that opens published downloads. The guard asks an installed source who is signed in each time a
 * route is tried. Both pages reach the service only through a ServerManagePort, which wraps the
 * setting store by default and can be replaced. The form writes type and branch texts that the
 * list later turns back into names. Coroutines that use page members after a wait check a liveness
 * watch taken before it.
 */
#include "app/server/server_manage.h"

#include "app/shell/route_table.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/shell/setting_store.h"
#include "store/user/user_store.h"

#include <QPointer>

namespace {

// Created on first use, so it can be set or read at any point of start-up. Until a source is
// installed it is an empty function, which redirect() takes as a guest.
std::function<std::pair<bool, qint64>()> &userSource()
{
    static std::function<std::pair<bool, qint64>()> s;
    return s;
}

// A QPointer, so it turns null when the navigator is destroyed and redirect() falls back to
// unknownRoute.
QPointer<MyRoute_c> &guardNavigator()
{
    static QPointer<MyRoute_c> n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- names

MyAppBranchType_e MyAppVersionType_c::branchOf(const QString &text)
{
    // The match is case-sensitive: "main" ends up as Undefined. doAddVersion writes "Main" and
    // "SPA4" into its records, so those texts must change in both places together.
    if (text == QLatin1String("Main"))
        return MyAppBranchType_e::BMain;
    if (text == QLatin1String("SPA4"))
        return MyAppBranchType_e::BSPA4;
    if (text == QLatin1String("SPEXAMINE"))
        return MyAppBranchType_e::BSPEXAMINE;
    return MyAppBranchType_e::Undefined;
}

// Platform and edition are chosen separately, and a pair without a case leaves its part empty:
// "android" with BMain gives "安卓 完整版", "windows" with BSPA4 gives no edition and no requirement.
QString MyAppVersionType_c::getShowName(const QString &type, MyAppBranchType_e branch, MyObj_c<QString> *depict)
{
    QString platform, edition, requirement;
    const bool main = branch == MyAppBranchType_e::BMain;
    const bool spa4 = branch == MyAppBranchType_e::BSPA4;
    if (type == QLatin1String("android")) {
        platform = QStringLiteral("安卓");
        if (main) {
            edition = QStringLiteral("完整版");
            requirement = QStringLiteral("• 系统要求：Android 5.0 及以上; \n• 完整的播放能力和功能支持。");
        } else if (spa4) {
            edition = QStringLiteral("泛支持版");
            requirement = QStringLiteral("• 系统要求：Android 4.1 及以上;\n• 当完整版闪退时可尝试该版本。\n"
                                         "• 支持安卓4.x，移除了播放组件Libmpv，因此缺失了部分播放能力。");
        }
    } else if (type == QLatin1String("ios")) {
        platform = QStringLiteral("苹果");
    } else if (type == QLatin1String("windows")) {
        platform = QStringLiteral("Windows");
        if (main) {
            edition = QStringLiteral("完整版");
            requirement = QStringLiteral("• 系统要求：64位 windows 10 及以上");
        }
    } else if (type == QLatin1String("linux")) {
        platform = QStringLiteral("Linux");
    } else if (type == QLatin1String("macos")) {
        platform = QStringLiteral("Mac");
    }
    // Written even when no requirement was found, so an old text in the caller's object does not
    // survive.
    if (depict)
        depict->value = requirement;
    // The blank is added whatever the parts hold: "linux" gives "Linux " with a trailing blank,
    // and an unknown type gives a single blank.
    return platform + u' ' + edition;
}

// Used both as the link of each record doAddVersion posts and as the target of openSite(), which
// keeps the two alike.
QString WvnDownloadSite::url()
{
    return MyUrl_e::myWebOrigin + QStringLiteral("/download");
}

// ---------------------------------------------------------------- guard

const std::shared_ptr<ServerManageMiddleware_c> &ServerManageMiddleware_c::shared()
{
    // One instance is enough because the guard has no members; what it depends on sits in
    // userSource() and guardNavigator().
    static const auto guard = std::make_shared<ServerManageMiddleware_c>();
    return guard;
}

void ServerManageMiddleware_c::setUserSource(std::function<std::pair<bool, qint64>()> source)
{
    userSource() = std::move(source);
}

std::function<std::pair<bool, qint64>()> ServerManageMiddleware_c::userSourceOf(UserStore *user)
{
    // Reads the store at each call, so a login or logout counts from the next redirect on. Once
    // the store is gone the answer is a guest.
    return [user = QPointer<UserStore>(user)]() -> std::pair<bool, qint64> {
        if (!user)
            return {false, -1};
        return {user->isLogin(), user->uid()};
    };
}

void ServerManageMiddleware_c::setNavigator(MyRoute_c *navigator)
{
    guardNavigator() = navigator;
}

// Returning nullopt lets the visit through; a route sends it there instead. With (true, adminUid)
// it passes, with (false, -1) it goes to the login page, and with (true, 7) it shows the toast and
// returns the current route.
std::optional<QString> ServerManageMiddleware_c::redirect(const QString &)
{
    std::pair<bool, qint64> who{false, -1};
    // Calling an empty std::function throws, so without a source the guest value above stands.
    if (userSource())
        who = userSource()();
    if (who.first && who.second == adminUid)
        return std::nullopt;
    if (!who.first)
        return QStringLiteral("/user/login");
    MyPopup::showSWinToast(QStringLiteral("仅管理员可以进入服务后台"));
    // the name on top opens nothing: the visit ends where it began
    const QString here = guardNavigator() ? guardNavigator()->currentRoute() : QString();
    return here.isEmpty() ? MyRoute_c::unknownRoute : here;
}

// ---------------------------------------------------------------- port

ServerManagePort ServerManagePort::settingStore(SettingStore *setting)
{
    ServerManagePort p;
    // The captured pointer belongs to the callable, not to the coroutine, so it is copied to a
    // local and nothing reads the capture after the wait. A destroyed store counts as a refused
    // post.
    p.postAddVersion = [setting = QPointer<SettingStore>(setting)](ProcedureUpdateEntity_c record) -> QCoro::Task<bool> {
        SettingStore *store = setting;
        if (!store)
            co_return false;
        auto posting = store->postAddVersion(std::move(record));
        co_return co_await posting;
    };
    // Works like the post above; nullopt stands for a failed load, as distinct from an empty list.
    p.getDownloadList = [setting = QPointer<SettingStore>(setting)]() -> QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> {
        SettingStore *store = setting;
        if (!store)
            co_return std::nullopt;
        auto loading = store->getDownloadList();
        co_return co_await loading;
    };
    return p;
}

// ---------------------------------------------------------------- menu

ServerManage::ServerManage(MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_navigator(navigator)
{
    struct Row {
        const char *icon, *title, *route;
    };
    QList<MySettingListItemData_c> rows;
    for (const Row &e : {Row{"addSix", "App版本发布", "/serverManage/app/version"},
                         Row{"download", "客户端下载", "/serverManage/app/download"}}) {
        MySettingListItemData_c r;
        r.leaderSvgName = QString::fromLatin1(e.icon);
        // The titles hold Chinese text and need UTF-8 decoding; the icon names and routes are
        // plain ASCII.
        r.title = QString::fromUtf8(e.title);
        r.trailing = MySettingTrailing_e::Arrow;
        // Copied into the handler by value, since the loop's row is gone by the time of a tap.
        const QString route = QString::fromLatin1(e.route);
        r.onTap = [this, route](MySimpleListController *, const MySettingListItemData_c &, int) {
            if (m_navigator)
                m_navigator->open(route);
        };
        rows << r;
    }
    m_controller->update_list(std::move(rows));
}

// ---------------------------------------------------------------- version form

ServerAppVersionPage::ServerAppVersionPage(SettingStore *store, QObject *parent)
    : QObject(parent)
    , m_addTap(new MyAsyncTap(this))
    , m_port(ServerManagePort::settingStore(store))
{
    // The page is the parent of each box and deletes them with itself. The array is indexed by
    // Field.
    for (auto &box : m_boxes)
        box = new MyTextBox(this);
    m_boxes[Name]->setValue(QStringLiteral("0.17.0 正式版"));
    m_boxes[Version]->setValue(QStringLiteral("1700"));
    m_boxes[VersionStr]->setValue(QStringLiteral("0.17.0"));
    m_addTap->setAction([this] { return doAddVersion(); });
}

QVariantList ServerAppVersionPage::fields() const
{
    // Labels pair with boxes by position, so their order must follow Field. A Field added without
    // a label leaves a null entry here, which shows as an empty label.
    static const char *labels[FieldCount] = {
        "[name] 名称", "[version] 版本号", "[versionStr] 版本号显示", "[depict] 描述",
        "[Android - Main - arm64] 下载链接", "[Android - Main - arm32] 下载链接", "[Android - Main - x64] 下载链接",
        "[Android - SPA4] 下载链接", "[windows - Main] 下载链接", "[log] 更新日志",
    };
    QVariantList out;
    for (int f = 0; f < FieldCount; ++f)
        out << QVariantMap{{QStringLiteral("label"), QString::fromUtf8(labels[f])},
                           {QStringLiteral("box"), QVariant::fromValue<QObject *>(m_boxes[f])},
                           {QStringLiteral("multiline"), f == Log}};
    return out;
}

void ServerAppVersionPage::setImportant(bool on)
{
    // Stops here when nothing changes, so a view that writes back the value it has just read
    // causes no further signal.
    if (on == m_important)
        return;
    m_important = on;
    emit switchesChanged();
}

void ServerAppVersionPage::setNecessary(bool on)
{
    if (on == m_necessary)
        return;
    m_necessary = on;
    // Both switches share this signal, so a change of one makes bindings read the other again too.
    emit switchesChanged();
}

// Posts up to three records one after another: Android Main, Android SPA4, Windows Main. The first
// failure ends the run; records accepted before it stay posted and later ones are not tried.
QCoro::Task<> ServerAppVersionPage::doAddVersion()
{
    bool ok = false;
    // The whole text must be an integer: "1700" passes, while "0.17.0" or an empty box stops
    // before anything is posted.
    const qint64 version = m_boxes[Version]->value().toLongLong(&ok);
    if (!ok) {
        MyPopup::showSWinToast(QStringLiteral("version to Int error"));
        co_return;
    }
    // One record serves all the posts. The fields set here are common to them, and post() replaces
    // type, branch and downlist each time.
    ProcedureUpdateEntity_c record(m_necessary ? ProcedureUpdateEntity_c::yes : ProcedureUpdateEntity_c::no);
    record.name = m_boxes[Name]->value();
    record.version = version;
    record.version_str = m_boxes[VersionStr]->value();
    record.depict = m_boxes[Depict]->value();
    record.log = m_boxes[Log]->value();
    record.link = WvnDownloadSite::url();
    record.access = ProcedureUpdateEntity_c::no;
    record.important = m_important ? ProcedureUpdateEntity_c::yes : ProcedureUpdateEntity_c::no;
    const auto alive = m_alive.watch();
    const auto post = [this, &record, &alive](const QString &type, const QString &branch,
                                              QList<ProcedureUpdateDownlistEntity_c> entries) -> QCoro::Task<bool> {
        // The parameters may refer to temporaries of the caller's expression, so they are copied
        // into the record before the first wait.
        record.type = type;
        record.branch = branch;
        record.downlist = std::move(entries);
        if (!m_port.postAddVersion)
            co_return false;
        auto posting = m_port.postAddVersion(record);
        const bool accepted = co_await posting;
        // True also means the page still exists, which is what lets the caller go on reading
        // m_boxes. A false result must therefore end doAddVersion without touching a member.
        co_return accepted && alive;
    };
    const QString arm64 = m_boxes[AndroidArm64]->value(), arm32 = m_boxes[AndroidArm32]->value(),
                  x64 = m_boxes[AndroidX64]->value();
    // Android Main needs all three links. With only arm64 and x64 filled in, nothing is posted for
    // it, the toast says so, and the run goes on to SPA4.
    if (!arm64.isEmpty() && !arm32.isEmpty() && !x64.isEmpty()) {
        auto posting = post(QStringLiteral("android"), QStringLiteral("Main"),
                            {{QStringLiteral("arm64"), QStringLiteral("支持绝大多数设备"), arm64},
                             {QStringLiteral("x86_64"), QStringLiteral("一般用于模拟器和一些旧平板"), x64},
                             {QStringLiteral("arm32"), QStringLiteral("一般用于一些旧手机"), arm32}});
        if (!co_await posting)
            co_return;
    } else {
        MyPopup::showSWinToast(QStringLiteral("android Main need link"));
    }
    const QString spa4 = m_boxes[AndroidSpa4]->value();
    if (!spa4.isEmpty()) {
        auto posting = post(QStringLiteral("android"), QStringLiteral("SPA4"),
                            {{QStringLiteral("all"), QStringLiteral("支持绝大多数平台"), spa4}});
        if (!co_await posting)
            co_return;
    } else {
        MyPopup::showSWinToast(QStringLiteral("android SPA4 need link"));
    }
    // An empty Windows link skips this platform without a toast.
    const QString windows = m_boxes[WindowsMain]->value();
    if (!windows.isEmpty()) {
        auto posting = post(QStringLiteral("windows"), QStringLiteral("Main"),
                            {{QStringLiteral("all"), QStringLiteral("支持绝大多数平台"), windows}});
        if (!co_await posting)
            co_return;
    }
    MyPopup::showSWinToast(QStringLiteral("添加成功"));
}

// ---------------------------------------------------------------- downloads

AppDownloadPage::AppDownloadPage(SettingStore *store, QObject *parent)
    : QObject(parent)
    , m_port(ServerManagePort::settingStore(store))
{
}

QString AppDownloadPage::pictureOf(const QString &type)
{
    // the program ships one picture for every platform
    Q_UNUSED(type)
    return QStringLiteral("images/music_icon.png");
}

QVariantList AppDownloadPage::entries() const
{
    QVariantList out;
    for (const auto &r : m_records) {
        // A fresh object for each record, filled by getShowName().
        MyObj_c<QString> depict;
        const QString name = MyAppVersionType_c::getShowName(r.type, MyAppVersionType_c::branchOf(r.branch), &depict);
        out << QVariantMap{{QStringLiteral("name"), name},
                           {QStringLiteral("versionStr"), r.version_str},
                           {QStringLiteral("depict"), depict.value},
                           {QStringLiteral("picture"), pictureOf(r.type)}};
    }
    return out;
}

void AppDownloadPage::start()
{
    detach(load(), "AppDownloadPage.load");
}

QCoro::Task<> AppDownloadPage::load()
{
    // Leaves before the loading flag is raised, as nothing would lower it again.
    if (!m_port.getDownloadList)
        co_return;
    m_loading = true;
    emit entriesChanged();
    const auto alive = m_alive.watch();
    auto loading = m_port.getDownloadList();
    const auto records = co_await loading;
    // The page may be destroyed during the wait; no member may be used before this check.
    if (!alive)
        co_return;
    // A failed or empty answer keeps the records already shown, and loading still ends below.
    if (records && !records->isEmpty())
        m_records = *records;
    m_loading = false;
    emit entriesChanged();
}

void AppDownloadPage::download(int index)
{
    detach(downloadDo(index), "AppDownloadPage.download");
}

QCoro::Task<> AppDownloadPage::downloadDo(int index)
{
    // The index comes from the view and may no longer fit the records held now.
    if (index < 0 || index >= m_records.size())
        co_return;
    // A copy, independent of m_records, which load() may replace while the sheet is open.
    const ProcedureUpdateEntity_c r = m_records[index];
    // No installer entries: the record's own link opens instead. A single entry, as in an SPA4
    // record from the form, opens at once; the sheet appears from two entries on.
    if (r.downlist.isEmpty()) {
        MyLinkOpener_c::open(QUrl(r.link));
        co_return;
    }
    if (r.downlist.size() == 1) {
        MyLinkOpener_c::open(QUrl(r.downlist.first().link));
        co_return;
    }
    QString depict;
    if (r.type == QLatin1String("android"))
        depict = QStringLiteral("大多数时候您选择[arm64]即可，如果无法安装或启动闪退再尝试其他架构包");
    else if (r.type == QLatin1String("windows"))
        depict = QStringLiteral("大多数时候您选择[x64]即可，如果无法安装或启动闪退再尝试其他架构包");
    QList<MySettingListItemData_c> rows;
    QList<int> selected;
    for (const auto &d : r.downlist) {
        MySettingListItemData_c row;
        row.title = d.name;
        row.infoCross = d.depict;
        row.trailing = MySettingTrailing_e::Text;
        row.trailingText = QStringLiteral(" 下载 ");
        // The handler keeps its own copy of the link, as it can run after the loop has ended.
        const QString link = d.link;
        row.onTap = [link](MySimpleListController *, const MySettingListItemData_c &, int) {
            MyLinkOpener_c::open(QUrl(link));
        };
        // Taken before the row is appended, so the size is this row's index: 0 when arm64 comes
        // first, as the form posts it.
        if (r.type == QLatin1String("android") && d.name == QLatin1String("arm64"))
            selected << int(rows.size());
        rows << row;
    }
    auto choosing = MySheets::showSelect(r.name + QStringLiteral(" | 选择系统平台"), rows, depict, selected);
    // The outcome of the choice is not read; each row's own handler opens its link.
    co_await choosing;
}

void AppDownloadPage::openSite() const
{
    MyLinkOpener_c::open(QUrl(WvnDownloadSite::url()));
}
