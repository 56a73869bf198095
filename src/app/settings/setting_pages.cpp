/*
 * Builds the rows of three settings pages, the menu, the system permissions and the interface
 * settings, and hands them to the list controller its page owns. A row carries closures that read
 * a store when called and write to it on a tap, so the row itself keeps no copy of the setting. On
 * the interface page a write comes back as a store signal, which the page relays as storesChanged
 * to the rows that follow it, while the animation level travels apart through levelChanged. The
 * permission page has no such signals and calls notify() on its controller after a delay and after
 * its requests. Pages reach stores and navigator through QPointer, and the coroutines check what
 * is still alive after they resume.
 */
#include "app/settings/setting_pages.h"

#include "app/shell/first_page.h"
#include "platform/permissions.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "store/shell/global_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"

#include <chrono>

namespace {

// The kit hears one follow per followed object, so every row of the page follows the
// page, which relays the notices of all the stores it shows.
MySettingListItemData_c::FollowFn followPage(WvnUISettingPage *page)
{
    // The receiver is also the context object of the connection, so Qt drops the connection when
    // the receiver or the page is destroyed and onChange is not called for a receiver that is
    // gone.
    return [page](QObject *receiver, std::function<void()> onChange) {
        return QObject::connect(page, &WvnUISettingPage::storesChanged, receiver, [onChange] { onChange(); });
    };
}

// Callers name S explicitly, as in uiSwitchRow<GlobalStore>: a lambda is not a std::function, so S
// could not be deduced from get or toggle. With S fixed, the lambdas convert implicitly.
template<class S>
MySettingListItemData_c uiSwitchRow(WvnUISettingPage *page, S *store, std::function<bool(S *)> get, QString title,
    std::function<void(S *)> toggle, QString infoCross = {})
{
    // The getter runs each time the value is wanted, and a null store reads as off. The toggle
    // receives no target state: the function passed in tells the store to change, and the new
    // value reaches the row through followPage.
    return MySettingListItemData_c::buildSwitchBoolFollowing(
        page, followPage(page), [store, get] { return store ? get(store) : false; }, std::move(title),
        [store, toggle] {
            if (store)
                toggle(store);
        },
        std::move(infoCross));
}

// A choice row; its popup lists each value's name with its description and marks the
// current value and the default.
struct UiChoice {
    // The values are enum codes as int, or route strings for the start page. current, name,
    // depict, apply and defaultValue must all use the same type, because the popup hands one of
    // these values back to apply unchanged.
    QVariantList values;
    std::function<QVariant()> current;
    std::function<QString(const QVariant &)> name;
    std::function<QString(const QVariant &)> depict; // optional
    QString popupDepict;
    // Only marks the default in the popup. The value shown when a store is missing comes from
    // current, so the two have to be kept equal by hand in buildRows.
    QVariant defaultValue;
    std::function<void(const QVariant &)> apply;
};

// Combines two uses of one UiChoice: the builder gets the pieces for the row itself, and the tap
// set afterwards opens the selection popup.
MySettingListItemData_c uiChoiceRow(WvnUISettingPage *page, QString title, UiChoice c, QString infoCross = {})
{
    // c and title are copied here, not moved, because the tap handler below captures them again.
    // infoCross has no later use and can be moved.
    MySettingListItemData_c r = MySettingListItemData_c::buildSwitchTextFollowing(page, followPage(page), c.values,
        c.current, title, c.apply, c.name, std::move(infoCross), c.popupDepict, c.defaultValue);
    // Captures by value, so the handler stays usable after buildRows has returned and its local
    // UiChoice is gone.
    r.onTap = [c, title](MySimpleListController *, const MySettingListItemData_c &, int) {
        MySelectSimpleOptions o;
        o.depict = c.popupDepict;
        o.defaultValue = c.defaultValue;
        // Read at the tap, not when the row is built, so the popup marks the value that holds at
        // that moment.
        o.selectValue = c.current();
        o.toInfoCross = c.depict;
        // The coroutine lambda captures nothing and takes its data as parameters. Parameters are
        // kept in the coroutine frame, whereas captures would live in this temporary lambda, which
        // is destroyed while the popup may still be waiting.
        detach([](UiChoice c, QString title, MySelectSimpleOptions o) -> QCoro::Task<> {
            auto asking = MySheets::showSelectSimple(c.values, std::move(title), c.name, std::move(o));
            // An empty optional means nothing was chosen; apply is then not called and the setting
            // stays as it was.
            const std::optional<QVariant> chosen = co_await std::move(asking);
            if (chosen && c.apply)
                c.apply(*chosen);
        }(c, title, std::move(o)),
            "WvnUISettingPage.choice");
    };
    return r;
}

// Undefined, or a number outside the enum, gives an empty string. With no default label, compilers
// that check switches over enums can point out a newly added level.
QString levelDepict(MyAnimatedLevel_e level)
{
    switch (level) {
    case MyAnimatedLevel_e::Height: return QStringLiteral("开启所有的动画效果");
    case MyAnimatedLevel_e::Medium: return QStringLiteral("使用大部分的动画效果");
    case MyAnimatedLevel_e::Low: return QStringLiteral("仅使用小部分对性能要求低的动画效果");
    case MyAnimatedLevel_e::Disable: return QStringLiteral("禁用绝大部分动画效果");
    case MyAnimatedLevel_e::Undefined: break;
    }
    return {};
}

// The one order of the levels: levels() lists their weights by it and setLevel() searches it.
// levelTexts() repeats the order by hand, so adding or moving a level means changing both.
// Undefined is left out and so cannot be picked.
const QList<MyAnimatedLevel_e> &uiLevels()
{
    static const QList<MyAnimatedLevel_e> levels{
        MyAnimatedLevel_e::Height, MyAnimatedLevel_e::Medium, MyAnimatedLevel_e::Low, MyAnimatedLevel_e::Disable};
    return levels;
}

// Takes codes cast from the int in a QVariant, so a number outside the enum can arrive; it gets an
// empty name.
QString miniLyricName(MusicWarpMiniLyricShowType_e v)
{
    switch (v) {
    case MusicWarpMiniLyricShowType_e::Show: return QStringLiteral("显示");
    case MusicWarpMiniLyricShowType_e::Hide: return QStringLiteral("隐藏");
    case MusicWarpMiniLyricShowType_e::Honly: return QStringLiteral("仅横屏时显示");
    case MusicWarpMiniLyricShowType_e::Vonly: return QStringLiteral("仅竖屏时显示");
    }
    return {};
}

// Names for the row and its popup; as above, an unknown code gives an empty string.
QString listLayoutName(MyListLayoutType_e v)
{
    switch (v) {
    case MyListLayoutType_e::Auto: return QStringLiteral("自动");
    case MyListLayoutType_e::ListBox: return QStringLiteral("列表布局");
    case MyListLayoutType_e::GridBox: return QStringLiteral("网格布局");
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- settings menu

const QList<WvnSettingMenuPage::Entry> &WvnSettingMenuPage::entries()
{
    // The order here is the order on screen. Titles are decoded as UTF-8, but picture and route as
    // Latin-1, so those two must stay plain ASCII to be read back unchanged.
    static const QList<Entry> list{
        {"插件", "block", "/plugins/manager"},
        {"界面", "painting", "/setting/ui"},
        {"主题", "theme", "/setting/theme"},
        {"音视频播放", "music3", "/setting/musicplay"},
        {"歌词", "lyric", "/setting/lyric"},
        {"缓存/下载", "clean", "/setting/cacheManager"},
        {"系统权限", "key", "/setting/systemPermission"},
        {"关于", "info", "/setting/about"},
    };
    return list;
}

// The navigator's table is consulted once, during construction: a route added to it later gets no
// row until the page is made again.
WvnSettingMenuPage::WvnSettingMenuPage(MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_navigator(navigator)
{
    QList<MySettingListItemData_c> rows;
    for (const Entry &e : entries()) {
        const QString route = QString::fromLatin1(e.route);
        // an entry whose page is not built yet is left out
        if (!m_navigator || !m_navigator->has(route))
            continue;
        MySettingListItemData_c r = MySettingListItemData_c::buildPageRoute(QString::fromUtf8(e.title), route, {},
                                                                          QString::fromLatin1(e.picture));
        // The route is captured as its own QString, and the navigator is tested again because the
        // QPointer turns null if the navigator is destroyed after the rows were built.
        r.onTap = [this, route](MySimpleListController *, const MySettingListItemData_c &, int) {
            if (m_navigator)
                m_navigator->open(route);
        };
        rows << r;
    }
    m_controller->update_list(std::move(rows));
    m_controller->setIsAllShimmer();
}

// ---------------------------------------------------------------- system permissions

WvnPermissionSettingPage::WvnPermissionSettingPage(SettingStore *setting, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_setting(setting)
{
    // Builds one plain row. An empty tap leaves onTap unset, which is how the network and
    // screen-on rows become information only.
    const auto row = [](const char *title, const char *info, std::function<void()> tap) {
        MySettingListItemData_c r;
        r.title = QString::fromUtf8(title);
        r.infoCross = QString::fromUtf8(info);
        if (tap)
            r.onTap = [tap](MySimpleListController *, const MySettingListItemData_c &, int) { tap(); };
        return r;
    };
    QList<MySettingListItemData_c> rows;
    // The tap cannot await, so detach starts the coroutine and lets it run on its own; the text
    // names the task.
    rows << row("显示通知", "用于在系统通知栏显示音乐通知",
                [this] { detach(askNotification(), "WvnPermissionSettingPage.askNotification"); });
    rows << row("显示悬浮窗", "用于显示悬浮歌词", [this] { detach(askOverlay(), "WvnPermissionSettingPage.askOverlay"); });
    rows << row("读写系统存储", "用于读取本地歌曲、下载歌曲、歌词等文件",
                [this] { detach(askStorage(), "WvnPermissionSettingPage.askStorage"); });
    rows << row("网络访问", "用于与服务器连接，进行网络请求", {});
    rows << row("屏幕常亮", "用于使播放页面屏幕常亮的开关功能", {});
    m_controller->update_list(std::move(rows));
    m_controller->setIsAllShimmer();
    // Notifies the list once more after refreshAfterMs, here 500 ms. The page may be closed during
    // the sleep, so the coroutine holds a QPointer to the controller instead of this, and does
    // nothing if the controller is gone.
    detach([](QPointer<MySimpleListController> c) -> QCoro::Task<> {
        co_await Clock::sleep(std::chrono::milliseconds(refreshAfterMs));
        if (c)
            c->notify();
    }(m_controller),
        "WvnPermissionSettingPage.refresh");
}

// The result of the request is not looked at; the list is simply told to refresh. Without a store
// nothing is asked and the refresh follows at once.
QCoro::Task<> WvnPermissionSettingPage::askNotification()
{
    // Has to be taken before the first co_await. Afterwards this may be destroyed, and the local
    // watch is what tells whether m_controller may still be touched.
    const auto alive = m_alive.watch();
    if (SettingStore *s = m_setting) {
        auto asking = s->requestPermission(MySystemPermission_e::SystemNotification);
        co_await asking;
    }
    if (alive)
        m_controller->notify();
}

// Goes to the store's permissions object directly, not through requestPermission as the other two
// requests do.
QCoro::Task<> WvnPermissionSettingPage::askOverlay()
{
    const auto alive = m_alive.watch();
    // the desktop lyric's window asks the platform for leave to stay over other windows
    SettingStore *s = m_setting;
    // Both the store and its permissions object may be missing; then no request is made and only
    // the refresh remains.
    if (s && s->permissions) {
        auto asking = s->permissions->request(WvnPermission_e::Overlay);
        co_await asking;
    }
    if (alive)
        m_controller->notify();
}

// Asks for audio, video and storage one after another, each awaited before the next. The answers
// are ignored, so a refusal of one does not stop the others.
QCoro::Task<> WvnPermissionSettingPage::askStorage()
{
    const auto alive = m_alive.watch();
    // The bool is passed on as openAppSetting; only the last request, for storage, sets it.
    const QList<std::pair<MySystemPermission_e, bool>> asks{{MySystemPermission_e::SystemAudio, false},
        {MySystemPermission_e::SystemVideo, false}, {MySystemPermission_e::SystemStorage, true}};
    // A copy in the coroutine frame, since m_setting belongs to a page that may be destroyed
    // between two requests. It is a QPointer because the store can go as well, and the loop reads
    // it anew on each turn.
    const QPointer<SettingStore> setting = m_setting;
    for (const auto &[permission, openAppSetting] : asks) {
        SettingStore *s = setting; // the asks go on when the page goes
        if (!s)
            break;
        auto asking = s->requestPermission(permission, false, openAppSetting);
        co_await asking;
    }
    if (alive)
        m_controller->notify();
}

// ---------------------------------------------------------------- interface settings

WvnUISettingPage::WvnUISettingPage(
    SettingStore *setting, GlobalStore *global, PlaylistStore *playlist, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_setting(setting)
    , m_global(global)
    , m_playlist(playlist)
    , m_navigator(navigator)
{
    // A missing store only skips its connections; the rows are still built and show their fallback
    // values.
    if (SettingStore *s = m_setting.data()) {
        // The level is shown by the animation block through properties that notify with
        // levelChanged, not by a row, hence its own signal.
        connect(s, &SettingStore::animatedLevelChanged, this, &WvnUISettingPage::levelChanged);
        connect(s, &MyStore::changed, this, &WvnUISettingPage::storesChanged);
        // The braced list compiles only while all these signals have the same type. A signal with
        // other parameters needs a connect of its own. A new row whose setting has its own change
        // signal must be added here, or it may not refresh.
        for (auto signal : {&SettingStore::immersionModelChanged, &SettingStore::showSquareIconChanged,
                 &SettingStore::enable_icon_rotateChanged, &SettingStore::enable_icon_waveChanged,
                 &SettingStore::enableIconUpDownSwitchSongChanged, &SettingStore::isShowIconInSongsChanged,
                 &SettingStore::isShowListMaskChanged, &SettingStore::offlineInitAppChanged,
                 &SettingStore::listLayoutTypeChanged, &SettingStore::startPageNameChanged,
                 &SettingStore::musicWarpMiniLyricShowTypeChanged})
            connect(s, signal, this, &WvnUISettingPage::storesChanged);
    }
    if (GlobalStore *g = m_global.data()) {
        connect(g, &MyStore::changed, this, &WvnUISettingPage::storesChanged);
        connect(g, &GlobalStore::isAlwaysTopChanged, this, &WvnUISettingPage::storesChanged);
        connect(g, &GlobalStore::exitAppBtnClickEventTypeChanged, this, &WvnUISettingPage::storesChanged);
    }
    // Only the scroll type is followed, as it is the single playlist value shown on this page.
    if (PlaylistStore *p = m_playlist.data())
        connect(p, &PlaylistStore::songlistScrollTypeChanged, this, &WvnUISettingPage::storesChanged);
    // The rows are built once. Later changes arrive through storesChanged and the getters inside
    // the rows, not by building the list again.
    m_controller->update_list(buildRows());
    m_controller->setIsAllShimmer();
}

// Gives weights instead of enum values; setLevel() turns a weight back into its level.
QVariantList WvnUISettingPage::levels() const
{
    QVariantList out;
    for (MyAnimatedLevel_e l : uiLevels())
        out << MyAnimatedLevel_c::weight(l);
    return out;
}

QStringList WvnUISettingPage::levelTexts() const
{
    // Must match uiLevels() position by position: the first label belongs to Height, the last to
    // Disable.
    return {QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低"), QStringLiteral("禁用")};
}

int WvnUISettingPage::level() const
{
    const SettingStore *s = m_setting.data();
    // Without a store the level reads as Height.
    return MyAnimatedLevel_c::weight(s ? s->animatedLevel : MyAnimatedLevel_e::Height);
}

// The last bullet describes the current level, so the text changes with levelChanged. Without a
// store Undefined is used, which has no description, and that bullet stays empty.
QString WvnUISettingPage::levelExplain() const
{
    const SettingStore *s = m_setting.data();
    return QStringLiteral("• 动画效果越高，性能负担越重越耗电，因此您应当根据您的设备性能和需求选择。\n• 部分动画效果需要重启")
        + QStringLiteral("『塔文』") + QStringLiteral("切换。\n• ")
        + levelDepict(s ? s->animatedLevel : MyAnimatedLevel_e::Undefined);
}

void WvnUISettingPage::setLevel(int weight)
{
    SettingStore *s = m_setting.data();
    if (!s)
        return;
    // Finds the level by comparing weights. The loop does not stop at a match, so a single write
    // depends on the four weights being different.
    for (MyAnimatedLevel_e l : uiLevels())
        if (MyAnimatedLevel_c::weight(l) == weight)
            s->setUseAnimatedLevel(l);
}

// Text for display only; no key is bound here, so a changed binding must be entered in this list
// by hand.
QList<std::pair<QString, QString>> WvnUISettingPage::shortcuts()
{
    // Leaving out the key yields an empty string, the mark of a heading that the shortcut popup
    // tests with isEmpty().
    const auto s = [](const char *text, const char *key = "") {
        return std::pair<QString, QString>(QString::fromUtf8(text), QString::fromUtf8(key));
    };
    return {s("--- 主页 快捷键 ---"), s("播放 / 暂停", "空格"), s("进入搜索页面", "/"), s("进入播放页面", "Ctrl + Enter"),
        s("进入 / 退出 沉浸模式", "F11"), s("切换主题", "F12"), s("--- 播放页面 快捷键 ---"), s("退出播放页面", "Esc"),
        s("播放 / 暂停", "空格"), s("上一曲", "方向键上 ^"), s("下一曲", "方向键下 v"), s("播放进度快进", "方向键左 <"),
        s("播放进度回退", "方向键右 >"), s("向左滑动切换页面", "ctrl + 方向键左 <"),
        s("向右滑动切换页面", "ctrl + 方向键右 >"), s("进入 / 退出 沉浸模式", "F11"), s("切换主题", "F12"),
        s("进入全屏视频MV", "回车键 Enter")};
}

// The popup offers the routes in this order. "/home/music" is also written out in buildRows as
// fallback, as default and in the test for the unset value, so these must change together.
QStringList WvnUISettingPage::startPages()
{
    return {QStringLiteral("/home/music"), QStringLiteral("/home/user"), QStringLiteral("/musicWarp"),
        QStringLiteral("/songs/local")};
}

QString WvnUISettingPage::startPageName(const QString &route)
{
    return WvnFirstPage::getShowName(route);
}

// The order of the appends is the order on screen. The store pointers are copied to locals so that
// the closures capture just the store they need; each closure has its own answer for a null store.
QList<MySettingListItemData_c> WvnUISettingPage::buildRows()
{
    SettingStore *s = m_setting.data();
    GlobalStore *g = m_global.data();
    PlaylistStore *p = m_playlist.data();
    QList<MySettingListItemData_c> rows;

    // No wanted state is passed, only std::nullopt. The call returns a task, so it is detached,
    // unlike the setters that finish directly.
    MySettingListItemData_c top = uiSwitchRow<GlobalStore>(this, g,
        [](GlobalStore *g) { return bool(g->isAlwaysTop); }, QStringLiteral("窗口置顶"),
        [](GlobalStore *g) { detach(g->setAlwaysTopWindow(std::nullopt, true), "WvnUISettingPage.alwaysTop"); },
        QStringLiteral("• 让『塔文』的窗口固定显示在其他程序之上\n• 置顶窗口可能会遮挡部分悬浮歌词"));
    // uiSwitchRow has no parameter for the leading picture, so the row is kept in a variable and
    // completed before it is appended.
    top.leaderSvgName = QStringLiteral("pin_l");
    rows << top;

    UiChoice immersion;
    immersion.values = {int(MyImmersionModel_e::OnlyHide), int(MyImmersionModel_e::Enable),
        int(MyImmersionModel_e::Disable)};
    // The fallback without a store is the same value as defaultValue below, so the row then shows
    // the default.
    immersion.current = [s] { return QVariant(int(s ? s->immersionModel : MyImmersionModel_e::OnlyHide)); };
    immersion.name = [](const QVariant &v) { return MySettingStoreCodes::toName(MyImmersionModel_e(v.toInt())); };
    immersion.depict = [](const QVariant &v) { return MySettingStoreCodes::toDepict(MyImmersionModel_e(v.toInt())); };
    immersion.defaultValue = int(MyImmersionModel_e::OnlyHide);
    immersion.apply = [s](const QVariant &v) {
        if (s)
            detach(s->setImmersionModel(MyImmersionModel_e(v.toInt())), "WvnUISettingPage.immersion");
    };
    MySettingListItemData_c immersionRow
        = uiChoiceRow(this, QStringLiteral("沉浸模式"), immersion);
    immersionRow.leaderSvgName = QStringLiteral("star2_l");
    rows << immersionRow;

    // The rotation and wave rows that follow read their own settings; their getters do not take
    // this one into account.
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return bool(s->showSquareIcon); }, QStringLiteral("方形歌曲图"),
        [](SettingStore *s) { s->setShowSquareIcon(); },
        QStringLiteral("在播放页面显示的歌曲图为方形，且将禁用旋转和波浪"));
    // the cover views are made again by the rebuild and start from the play state
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return bool(s->enable_icon_rotate); }, QStringLiteral("歌曲图旋转"),
        [](SettingStore *s) { s->setEnable_icon_rotate(); }, QStringLiteral("播放时歌曲图旋转"));
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return bool(s->enable_icon_wave); }, QStringLiteral("歌曲图波浪"),
        [](SettingStore *s) { s->setEnable_icon_wave(); }, QStringLiteral("播放时歌曲图周围出现波浪"));
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return bool(s->enableIconUpDownSwitchSong); }, QStringLiteral("歌曲图上下滑切歌"),
        [](SettingStore *s) { s->setEnableIconUpDownSwitchSong(); },
        QStringLiteral("• 关闭时播放页面歌曲图下滑为关闭页面\n• 开启时上滑切换下一曲，下滑切换上一曲"));
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return s->getIsShowIconInSongs(); }, QStringLiteral("在歌曲列表中显示歌曲图"),
        [](SettingStore *s) { s->setIsShowIconInSongs(); },
        QStringLiteral("• 重启『塔文』生效\n• 开启会增加性能负担和内存占用\n• 若关闭显示歌曲图并启用网格布局，则将会使用默认图片代替显示"));
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return s->getIsShowListMask(); }, QStringLiteral("列表边界渐变"),
        [](SettingStore *s) { s->setIsShowListMask(); }, QStringLiteral("开启会增加性能负担"));
    rows << uiSwitchRow<SettingStore>(this, s,
        [](SettingStore *s) { return bool(s->offlineInitApp); }, QStringLiteral("离线启动『塔文』"),
        [](SettingStore *s) { detach(s->setOfflineInitApp(), "WvnUISettingPage.offlineInitApp"); },
        QStringLiteral("• 开启后启动『塔文』时不会自动进行网络连接同步歌单、歌词等数据。\n• "
                       "如果您的设备没有网络连接，可开启减少启动『塔文』时网络连接失败的错误提示。\n• "
                       "开启将导致网络同步不及时，当您手动刷新时才会更新数据"));

    UiChoice layout;
    layout.values = {int(MyListLayoutType_e::Auto), int(MyListLayoutType_e::ListBox), int(MyListLayoutType_e::GridBox)};
    layout.current = [s] { return QVariant(int(s ? s->listLayoutType : MyListLayoutType_e::Auto)); };
    layout.name = [](const QVariant &v) { return listLayoutName(MyListLayoutType_e(v.toInt())); };
    // Only the automatic choice needs explaining; the other two return an empty description.
    layout.depict = [](const QVariant &v) {
        return MyListLayoutType_e(v.toInt()) == MyListLayoutType_e::Auto
            ? QStringLiteral("当屏幕宽高比例接近手机时使用列表布局，接近平板或横屏时使用网格布局")
            : QString();
    };
    layout.popupDepict = QStringLiteral("重启『塔文』生效");
    layout.defaultValue = int(MyListLayoutType_e::Auto);
    layout.apply = [s](const QVariant &v) {
        if (s)
            s->setListLayoutType(MyListLayoutType_e(v.toInt()));
    };
    rows << uiChoiceRow(this, QStringLiteral("列表网格布局"), layout,
        QStringLiteral("是否在部分列表中使用网格布局替换列表布局"));

    UiChoice start;
    for (const QString &r : startPages())
        start.values << r;
    // Here the values are route strings, not enum codes, so the QVariant holds a QString and name
    // and apply read it with toString().
    start.current = [s] { return QVariant(s ? s->startPageNameOrHome() : QStringLiteral("/home/music")); };
    start.name = [](const QVariant &v) { return startPageName(v.toString()); };
    start.defaultValue = QStringLiteral("/home/music");
    start.apply = [s](const QVariant &v) {
        if (!s)
            return;
        const QString route = v.toString();
        // The home page is stored as no value at all: choosing "/home/music" writes std::nullopt,
        // while choosing "/songs/local" writes that route.
        s->setStartPageName(route == QStringLiteral("/home/music") ? std::nullopt : std::optional<QString>(route));
    };
    rows << uiChoiceRow(this, QStringLiteral("App启动位置"), start,
        QStringLiteral("启动『塔文』时将自动进入的位置"));

    UiChoice exit;
    exit.values = {int(ExitAppBtnClickEventType_e::AskForUser), int(ExitAppBtnClickEventType_e::CloseApp),
        int(ExitAppBtnClickEventType_e::HideApp)};
    exit.current = [g] {
        // value() gives both arms of the conditional the enum type itself, so that the cast to int
        // applies to either.
        return QVariant(int(g ? g->exitAppBtnClickEventType.value() : ExitAppBtnClickEventType_e::AskForUser));
    };
    exit.name = [](const QVariant &v) { return ExitAppBtnClickEventType_c::toName(ExitAppBtnClickEventType_e(v.toInt())); };
    exit.defaultValue = int(ExitAppBtnClickEventType_e::AskForUser);
    exit.apply = [g](const QVariant &v) {
        if (g)
            detach(g->setExitAppBtnClickEventType(ExitAppBtnClickEventType_e(v.toInt())), "WvnUISettingPage.exit");
    };
    rows << uiChoiceRow(this, QStringLiteral("标题栏退出按钮点击效果"), exit,
        QStringLiteral("点击标题栏的退出按钮时，应当退出、后台播放或是询问"));

    UiChoice mini;
    // The loop casts each enumerator to int, the form in which name and apply expect it back.
    for (auto v : {MusicWarpMiniLyricShowType_e::Show, MusicWarpMiniLyricShowType_e::Hide,
             MusicWarpMiniLyricShowType_e::Honly, MusicWarpMiniLyricShowType_e::Vonly})
        mini.values << int(v);
    mini.current = [s] {
        return QVariant(int(s ? s->musicWarpMiniLyricShowType.value() : MusicWarpMiniLyricShowType_e::Show));
    };
    mini.name = [](const QVariant &v) { return miniLyricName(MusicWarpMiniLyricShowType_e(v.toInt())); };
    mini.popupDepict = QStringLiteral("如果开启显示，竖屏时在播放页面的歌曲图下方会显示迷你歌词；"
                                      "横屏时在播放页面中除了歌词页面，其他页面会在歌曲图下方显示迷你歌词");
    mini.defaultValue = int(MusicWarpMiniLyricShowType_e::Show);
    mini.apply = [s](const QVariant &v) {
        if (s)
            s->setMusicWarpMiniLyricShowType(MusicWarpMiniLyricShowType_e(v.toInt()));
    };
    rows << uiChoiceRow(this, QStringLiteral("显示迷你歌词"),
        mini, QStringLiteral("是否显示播放页面的迷你歌词"));

    using WvnPlaylist::SonglistAutoScrollType_e;
    UiChoice scroll;
    scroll.values = {int(SonglistAutoScrollType_e::None), int(SonglistAutoScrollType_e::Songsid)};
    scroll.current = [p] { return QVariant(int(p ? p->songlistScrollType.value() : SonglistAutoScrollType_e::None)); };
    // Tests for Songsid only, so any other code is shown as not recording.
    scroll.name = [](const QVariant &v) {
        return SonglistAutoScrollType_e(v.toInt()) == SonglistAutoScrollType_e::Songsid ? QStringLiteral("最后播放的歌曲")
                                                                                       : QStringLiteral("不记录");
    };
    scroll.depict = [](const QVariant &v) {
        return SonglistAutoScrollType_e(v.toInt()) == SonglistAutoScrollType_e::Songsid
            ? QStringLiteral("• 记录每个歌单最后播放歌曲和播放进度，下一次进入歌单时，将会弹出提示。\n• "
                             "并且点击歌曲列表左上角的 播放按钮 时，将会播放这首歌曲。\n• 开启会小幅增加性能负担")
            : QString();
    };
    scroll.popupDepict = QStringLiteral("记录歌单上一次播放的歌曲和进度，当再一次进入歌单时会弹出提示。");
    scroll.defaultValue = int(SonglistAutoScrollType_e::None);
    scroll.apply = [p](const QVariant &v) {
        if (p)
            p->chooseSonglistScrollType(SonglistAutoScrollType_e(v.toInt()));
    };
    rows << uiChoiceRow(this, QStringLiteral("歌单播放位置记录"),
        scroll);

    rows << MySettingListItemData_c::buildPageRoute(QStringLiteral("屏幕缩放与边距调整"),
        QStringLiteral("/setting/ui/windowPadding"), QStringLiteral("这里面好像都是一些危险的操作哦"));
    // Must directly follow the append, as rows.last() has to be the row just added. The navigator
    // is checked at the tap because it may be gone by then.
    rows.last().onTap = [this](MySimpleListController *, const MySettingListItemData_c &, int) {
        if (m_navigator)
            m_navigator->open(QStringLiteral("/setting/ui/windowPadding"));
    };

    MySettingListItemData_c keys;
    keys.title = QStringLiteral("键盘快捷键");
    keys.trailing = MySettingTrailing_e::Arrow;
    // Needs no capture because shortcuts() is static; the list is built anew at each tap.
    keys.onTap = [](MySimpleListController *, const MySettingListItemData_c &, int) {
        QList<MySettingListItemData_c> list;
        for (const auto &[text, key] : shortcuts()) {
            MySettingListItemData_c r;
            r.title = text;
            // Pairs with a key show it at the end of the row; headings keep the default trailing
            // part.
            if (!key.isEmpty()) {
                r.trailing = MySettingTrailing_e::Text;
                r.trailingText = key;
            }
            list << r;
        }
        // The result of the popup is dropped: its rows have no tap and serve for reading only.
        detach(MySheets::showSelect(QStringLiteral("键盘快捷键"), std::move(list)), "WvnUISettingPage.shortcuts");
    };
    rows << keys;
    return rows;
}
