/*
 * Holds the tips of the hello page and decides what a tap on one does. Each page builds three
 * fixed lists, and one state object shared by the whole process says which list is current; when
 * its tab changes, every live page tells QML to read the rows again. A tapped row comes back as an
 * index into the list the rows were made from, so rows and list must keep the same order.
 * Callbacks open their sheets as detached tasks, so a tap returns without waiting for them.
 */
#include "app/shell/hello_page.h"

#include "app/user/login_page.h"
#include "app/shell/route_table.h"
#include "platform/device_info.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"

#include <QJSEngine>
#include <QUrl>

// ---------------------------------------------------------------- the tab kept for the run

HelloPageState &HelloPageState::get()
{
    // Created on first use and not deleted, so no destructor of it runs at exit while something
    // still refers to it.
    static HelloPageState *state = new HelloPageState(); // lives as long as the process
    return *state;
}

HelloPageState *HelloPageState::create(QQmlEngine *, QJSEngine *)
{
    HelloPageState *s = &get();
    // QML must get the same object that C++ code uses. Without this call the engine would own what
    // create() returns and delete it, leaving get() with a dangling reference.
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

void HelloPageState::setShowType(HelloPageShowType_e type)
{
    // Setting the current tab again emits nothing, so the pages do not rebuild their rows for no
    // change.
    if (type == m_showType)
        return;
    m_showType = type;
    emit showTypeChanged();
}

void HelloPageState::setShowTypeIndex(int index)
{
    // The check relies on Help being the first and NewFuture the last enumerator: 0 to 2 are
    // accepted, while -1 or 3 leaves the tab as it is. A tab added outside that span needs the
    // bounds moved.
    if (index >= int(HelloPageShowType_e::Help) && index <= int(HelloPageShowType_e::NewFuture))
        setShowType(HelloPageShowType_e(index));
}

// ---------------------------------------------------------------- the tips

namespace {

// These three helpers fill the tip by position, in the order title, content, link, route, action,
// so reordering the struct's fields means changing them as well.
_MyTipObj_c linkTip(QString title, QString content, const QString &article)
{
    return {std::move(title), std::move(content), WvnWebPages::help(article), {}, {}};
}

// With no route given the tip is plain text: its row gets no arrow and a tap does nothing.
_MyTipObj_c routeTip(QString title, QString content, QString route = {})
{
    return {std::move(title), std::move(content), {}, std::move(route), {}};
}

_MyTipObj_c actionTip(QString title, QString content, std::function<void()> onTap)
{
    return {std::move(title), std::move(content), {}, {}, std::move(onTap)};
}

} // namespace

// The lists are filled once here and not changed afterwards, so the index of a row stays valid for
// the page's whole life.
HelloPage::HelloPage(MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
{
    // The first tip passes an empty article name, the others the path of one article.
    m_help = {
        linkTip(QStringLiteral("使用帮助首页"), QStringLiteral("前往查看所有的使用帮助"), {}),
        linkTip(QStringLiteral("创建歌单"), QStringLiteral("如何创建一个歌单"), QStringLiteral("playlist/create")),
        linkTip(QStringLiteral("添加歌曲"), QStringLiteral("如何为歌单添加歌曲"), QStringLiteral("playlist/add-songs")),
        linkTip(QStringLiteral("创建/自制歌词"), QStringLiteral("创建并制作一个歌词，以便歌词弹幕等功能使用"),
                QStringLiteral("lyric/create")),
        linkTip(QStringLiteral("为歌曲绑定歌词"), {}, QStringLiteral("lyric/bind")),
        linkTip(QStringLiteral("本地歌曲的扫描、批量添加到歌单"),
                QStringLiteral("自定义本地歌曲的扫描位置和大小限制，以及批量添加到歌单"), QStringLiteral("local/scan")),
        linkTip(QStringLiteral("导入bili视频合集为歌曲"), {}, QStringLiteral("bili/import-collection")),
        linkTip(QStringLiteral("导入指定up的投稿和合集"), {}, QStringLiteral("bili/import-uploader")),
        linkTip(QStringLiteral("添加Webdav歌曲"), QStringLiteral("点击查看webdav相关使用帮助"), QStringLiteral("webdav")),
    };
    // The title serves both as the row's label and as the key handed to guideMarkdown, so renaming
    // a row also changes which text is asked for. It is captured by value because the callback
    // runs long after the constructor has returned.
    const auto guide = [](const QString &title) {
        return actionTip(title, QStringLiteral("点击查看详细说明"), [title] { showGuide(title); });
    };
    // The %1 in the first tip is filled with the system type when the page is built.
    m_recommend = {
        routeTip(QStringLiteral("多系统平台支持"),
                 QStringLiteral("• 点击前往下载\n• [多端同步/多系统支持/自适应横竖屏]\n• 塔文允许多端同时登录，且已支持 [手机/平板/车机/电视:安卓]、[电脑:%1]\n• 您在多个设备上登录相同账号，即可自动同步 歌单、音乐云盘、阿里云盘、webdav 等。")
                     .arg(DeviceInfo::systemType()),
                 QStringLiteral("/serverManage/app/download")),
        actionTip(QStringLiteral("减少卡顿三板斧"), QStringLiteral("如果您使用时觉得卡顿，请点击查看降低卡顿感的方法"),
                  [] { showSmoothness(); }),
        guide(QStringLiteral("车机/电视 使用指南")),
        guide(QStringLiteral("Webdav 使用指南")),
        guide(QStringLiteral("音乐云盘 使用指南")),
        guide(QStringLiteral("阿里云盘 使用指南")),
        guide(QStringLiteral("多端同步与跨设备播放音乐")),
        guide(QStringLiteral("听书、看剧 使用指南")),
        routeTip(QStringLiteral("悬浮歌词"), QStringLiteral("设置-歌词；歌词弹幕、状态栏歌词、桌面歌词"),
                 QStringLiteral("/setting/lyric")),
        routeTip(QStringLiteral("视频MV / [Anime4K]实时画质提升"),
                 QStringLiteral("设置-音视频播放；当源文件为视频时，播放视频画面而不是只有音乐"),
                 QStringLiteral("/setting/musicplay")),
        routeTip(QStringLiteral("沉浸模式"),
                 QStringLiteral("• 主页-侧滑；开启后播放页面不操作一段时间后自动隐藏一些按钮。\n• 如果您只希望隐藏而不进入全屏，请在播放页面长按右上角的 沉浸模式 按钮，然后点击 [仅隐藏]"),
                 QStringLiteral("/setting/ui")),
        routeTip(QStringLiteral("歌词制作"), QStringLiteral("歌词-我的歌词-创建歌词"), QStringLiteral("/lyrics")),
        routeTip(QStringLiteral("主题风格：拟物/扁平/微光/透镜"), QStringLiteral("设置-主题；可跟随系统、跟随时间自动切换"),
                 QStringLiteral("/setting/theme")),
        routeTip(QStringLiteral("音调调节"), QStringLiteral("播放页面-更多；男女声色转变/绿巨人、小黄人音效")),
        routeTip(QStringLiteral("播放页面触摸锁定"),
                 QStringLiteral("• 播放页面-长按右上角沉浸模式按钮-触摸锁定；\n• 开启后，播放页面除了顶栏之外的区域都无法触摸。")),
        routeTip(QStringLiteral("随机播放模式选择"), QStringLiteral("设置-音视频播放；可选 真随机/伪随机 播放方式"),
                 QStringLiteral("/setting/musicplay")),
        routeTip(QStringLiteral("方形歌曲图"), QStringLiteral("设置-界面"), QStringLiteral("/setting/ui")),
        routeTip(QStringLiteral("网格布局"),
                 QStringLiteral("设置-界面；开启后将会把一些列表替换为网格布局展示，这在横屏、大屏设备体验更佳"),
                 QStringLiteral("/setting/ui")),
        routeTip(QStringLiteral("自定义App启动位置"), QStringLiteral("设置-界面；"), QStringLiteral("/setting/ui")),
        routeTip(QStringLiteral("屏幕缩放与边距调整"), QStringLiteral("设置-界面-屏幕缩放与边距调整；"),
                 QStringLiteral("/setting/ui/windowPadding")),
        routeTip(QStringLiteral("播放页面背景样式"),
                 QStringLiteral("设置-主题-播放页面背景样式；\n• 渐变色\n• 天气背景：拥有晴天、雨天、飘雪等天气背景。"),
                 QStringLiteral("/setting/theme")),
        routeTip(QStringLiteral("自定义背景图"),
                 QStringLiteral("设置-主题-自定义背景图；\n可自定义白昼、夜间模式下不同背景图、播放页面背景图。"),
                 QStringLiteral("/setting/theme")),
        routeTip(QStringLiteral("本地歌曲摘要计算"),
                 QStringLiteral("扫描本地歌曲弹窗-摘要计算；\n启用后可提高速度、节省流量、并在多端有相同本地歌曲文件时支持跨端播放，但会大幅增加扫描时间")),
        routeTip(QStringLiteral("视频逐帧播放"), QStringLiteral("当播放视频时，开启[显示更多操作]即可进行逐帧播放")),
        routeTip(QStringLiteral("自动更新本地歌曲列表"), QStringLiteral("设置-音视频播放；在启动app时将自动增量扫描本地歌曲"),
                 QStringLiteral("/setting/musicplay")),
        actionTip(QStringLiteral("音频焦点"),
                  QStringLiteral("点击查看详细说明；\n不被其他应用打断播放、不打断其他应用、播放时压低其他应用的声音 等"),
                  [] { showGuide(QStringLiteral("音频焦点")); }),
    };
    m_newFuture = {
        routeTip(QStringLiteral("新增插件『百度云盘』"), {}, QStringLiteral("/plugins/manager")),
        routeTip(QStringLiteral("扩展了转换音源的匹配判断"),
                 QStringLiteral("• 音源转换功能在过去是在播放网络歌曲或是跨设备的本地歌曲时，通过摘要来尝试匹配相同文件的本地歌曲来播放，这样就不需要网络加载，更快且节省流量。\n• 现在不仅是摘要，还支持了通过文件名、文件大小等信息来匹配本地歌曲。")),
        routeTip(QStringLiteral("自动拉取完整文件列表"), QStringLiteral("现在阿里云盘、百度云盘文件列表点击全选时会自动拉取完整列表")),
        routeTip(QStringLiteral("列表加载中断"), QStringLiteral("现在导入bili、阿里云盘、百度云盘时的加载列表过程可以中止")),
        routeTip(QStringLiteral("安卓端适配优化"), QStringLiteral("适配安卓14、安卓系统导航栏沉浸、自适应图标")),
    };
    // The rows depend on the shared tab, so its change is passed on as this page's own signal. The
    // state outlives the pages, and Qt removes the connection when a page is destroyed.
    connect(&HelloPageState::get(), &HelloPageState::showTypeChanged, this, &HelloPage::tipsChanged);
}

// Returns a reference into the page, so it must not be kept beyond the page's life.
const QList<_MyTipObj_c> &HelloPage::list(HelloPageShowType_e type) const
{
    switch (type) {
    case HelloPageShowType_e::Help:
        return m_help;
    case HelloPageShowType_e::NewFuture:
        return m_newFuture;
    // Leaves the switch for the return below, which also covers a value outside the enum. With no
    // default label, a compiler can warn about an enumerator that was added but not handled.
    case HelloPageShowType_e::Recommend:
        break;
    }
    return m_recommend;
}

// Builds a fresh copy of the rows on each read. The arrow uses the page's own hasTarget, which
// asks the navigator, and not the tip's method of that name, which just looks for a non-empty
// field. It is worked out when the rows are read, so a later change in the navigator shows only at
// the next read.
QVariantList HelloPage::tips() const
{
    QVariantList rows;
    for (const _MyTipObj_c &t : list(HelloPageState::get().showType()))
        rows << QVariantMap{{QStringLiteral("title"), t.title},
                            {QStringLiteral("content"), t.content},
                            {QStringLiteral("arrow"), hasTarget(t)}};
    return rows;
}

void HelloPage::openRoute(const QString &route) const
{
    // a tip whose page is not built leads nowhere
    if (m_navigator && m_navigator->has(route))
        m_navigator->open(route);
}

// An action or a link counts by itself, but a route counts only while the navigator exists and has
// it: the "/lyrics" tip loses its arrow when that route is not built, while a help article keeps
// its own.
bool HelloPage::hasTarget(const _MyTipObj_c &tip) const
{
    if (tip.onTap || !tip.link.isEmpty())
        return true;
    return !tip.route.isEmpty() && m_navigator && m_navigator->has(tip.route);
}

// The order of the tests sets the priority: a tip with both a route and a link opens the route,
// and if that route is not built the link is not tried instead.
void HelloPage::tap(int index)
{
    const auto &tips = list(HelloPageState::get().showType());
    if (index < 0 || index >= tips.size())
        return;
    // Copied rather than referenced, so the callback stays alive while it runs even if it leads to
    // this page and its lists being destroyed.
    const _MyTipObj_c tip = tips.at(index);
    if (tip.onTap)
        tip.onTap();
    else if (!tip.route.isEmpty())
        openRoute(tip.route);
    else if (!tip.link.isEmpty())
        MyLinkOpener_c::open(QUrl(tip.link, QUrl::StrictMode)); // anything but a web address is ignored
}

void HelloPage::start()
{
    // The guarded pointer turns null when the navigator is destroyed, and then the button does
    // nothing.
    if (m_navigator)
        m_navigator->back();
}

// Static, like showSmoothness, so the callbacks stored in the tips capture no page pointer and an
// open sheet does not depend on the page.
void HelloPage::showGuide(const QString &title)
{
    MyBottomSheetOptions o;
    // The size is computed from the height passed in each time the builder is called, not fixed
    // when the sheet is requested.
    o.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    // The text reaches the sheet's QML under the name "markdown", so the two must agree on that
    // name.
    o.contentProperties = {{QStringLiteral("markdown"), guideMarkdown(title)}};
    // The task is detached because a tap handler cannot await it; the string names where it was
    // started.
    detach(MySheets::showBottomSheet(title, WvnRoute_c::shellPage(QStringLiteral("HelloGuideSheet.qml")), std::move(o)),
           "HelloPage.showGuide");
}

// Uses a selection sheet just to list advice: its result is dropped, so choosing a row changes no
// setting here.
void HelloPage::showSmoothness()
{
    // Puts the explanation in the row's infoCross field and leaves the other fields at their
    // defaults.
    const auto row = [](QString title, QString explain) {
        MySettingListItemData_c r;
        r.title = std::move(title);
        r.infoCross = std::move(explain);
        return r;
    };
    detach(MySheets::showSelect(
               QStringLiteral("减少卡顿"),
               {row(QStringLiteral("减少动画"),
                    QStringLiteral("• 默认下开启了很多动画，在性能好的设备上可以有丝滑的体验，但对于性能差的设备这是灾难性的。\n• 您可以在 设置-界面-动画效果 中选择较低的动画效果，并尝试关闭歌曲图旋转、歌曲图波浪等。\n")),
                row(QStringLiteral("移除播放页面背景样式"),
                    QStringLiteral("• 播放页面背景样式性能消耗较大\n• 您可以在 设置-主题-播放页面背景样式 中调整为 [无] 可减少卡顿。\n")),
                row(QStringLiteral("减少显示的内容"),
                    QStringLiteral("• 在 设置-界面 中，可关闭[显示歌曲列表项的歌曲图]，这可以减少卡顿和内存占用。\n"))},
               QStringLiteral("• 动画、模糊渐变 等对性能消耗大，您可以按照以下提示来调整设置，减少卡顿。\n• 当然如果您的设备性能较好，使用流畅的情况下启用这些能获得更丝滑的体验~\n")),
           "HelloPage.showSmoothness");
}
