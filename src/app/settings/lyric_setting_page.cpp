/*
 * Builds the rows of the lyric settings page and carries out their taps. rebuild() makes the whole
 * list anew from the overlay, the busy flag and the lyric store; it runs at construction, when the
 * overlay's shown state changes, and around a tap on the overlay's switch. The overlay and its
 * toggle come in through static ports, and the busy flag is shared, so two open pages show one
 * state. Slower taps run as detached coroutines. The middleware at the end sends the range mask
 * message on the way into a page and takes it back when the page is disposed.
 */
#include "app/settings/lyric_setting_page.h"

#include "database/manager/database.h"
#include "database/sql/lyric_cache.h"
#include "entity/barrage_msg.h"
#include "platform/device_info.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/setting_keys/lyric.h"
#include "quillon/util/settings_rows.h"
#include "store/lyric/barrage_overlay.h"
#include "store/lyric/lyric_store.h"
#include "store/shell/theme_store.h"

#include <chrono>
#include <cmath>

namespace {

using Row = MySettingListItemData_c;

std::function<void(const QString &)> &lyricRouteOpener()
{
    static std::function<void(const QString &)> open;
    return open;
}


// The busy flag of the desktop lyric's switch, shared by every page that shows it.
struct LyricBarrageLoading {
    static LyricBarrageLoading &get()
    {
        static LyricBarrageLoading l;
        return l;
    }
    bool on = false;
    // Pages enter in their constructor and are not taken out by hand: a deleted page turns its
    // QPointer null, and notify() clears such entries.
    QList<QPointer<WvnLyricSettingPage>> pages;
    void notify()
    {
        pages.removeAll(nullptr);
        for (const auto &p : std::as_const(pages))
            if (p)
                p->rebuild();
    }
};

Row lead(Row r, const char *icon)
{
    r.leaderSvgName = QString::fromLatin1(icon);
    return r;
}

Row arrowRow(const char *title, const char *icon, std::function<void()> tap)
{
    Row r;
    r.title = QString::fromUtf8(title);
    r.leaderSvgName = QString::fromLatin1(icon);
    r.trailing = MySettingTrailing_e::Arrow;
    r.onTap = [tap](MySimpleListController *, const Row &, int) { tap(); };
    return r;
}

} // namespace

// Set the ports before a page is made: the constructor connects to the overlay's signal once, so
// an overlay given later would be read by rebuild() but would not cause one.
void WvnLyricSettingPage::setPorts(Ports p)
{
    ports() = std::move(p);
}

WvnLyricSettingPage::Ports &WvnLyricSettingPage::ports()
{
    static Ports p;
    return p;
}

void WvnLyricSettingPage::setRouteOpener(std::function<void(const QString &)> opener)
{
    lyricRouteOpener() = std::move(opener);
}

WvnLyricSettingPage::WvnLyricSettingPage(ThemeStore *theme, LyricStore *lyric, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_controller(new MySimpleListController(this))
    , m_codecController(new MySimpleListController(this))
{
    Row codec = arrowRow("前往『cantrel』", "github", [this] { detach(openCodecPage(), "WvnLyricSettingPage.codec"); });
    codec.infoCross = QStringLiteral("GitHub 开源项目");
    m_codecController->update_list({codec});
    m_codecController->setIsAllShimmer();
    LyricBarrageLoading::get().pages << this;
    m_theme = theme;
    m_lyric = lyric;
    if (theme)
        connect(theme, &ThemeStore::lyricOverlayTypeChanged, this, &WvnLyricSettingPage::changed);
    if (lyric)
        connect(&lyric->tracker(), &LyricLineTracker::offSetTimeChanged, this, &WvnLyricSettingPage::changed);
    if (WvnBarrageOverlay *o = ports().overlay)
        connect(o, &WvnBarrageOverlay::isShowOverlayChanged, this, &WvnLyricSettingPage::rebuild);
    rebuild();
}


void WvnLyricSettingPage::rebuild()
{
    QList<Row> rows;
    const bool shown = ports().overlay && ports().overlay->isShow();
    // The callback ignores the switch's new value: onLyricBarrageTap() calls the toggle port, and
    // the position shown comes from the overlay at the next rebuild.
    Row barrage = lead(Row::buildSwitchBool(shown, QStringLiteral("悬浮歌词"),
                                            [this](bool) { detach(onLyricBarrageTap(), "WvnLyricSettingPage.barrage"); }),
                       "lyric");
    barrage.switchLoading = isLoading();
    rows << barrage;
    rows << arrowRow("歌词弹幕样式", "colorful_l", [this] {
        detach(onLyricBarrageStyleTapDo(CantrelOverlayType_e::Barrage, QStringLiteral("请先开启歌词弹幕")),
               "WvnLyricSettingPage.style");
    });
    rows << arrowRow("桌面歌词样式", "colorful_l", [this] {
        detach(onLyricBarrageStyleTapDo(CantrelOverlayType_e::Desktop, QStringLiteral("请先开启桌面歌词")),
               "WvnLyricSettingPage.style");
    });
    rows << arrowRow("滚动歌词样式", "colorful_l", [this] { openRoute(QStringLiteral("/setting/lyric/scrollStyle")); });
    // Without a lyric store the two automatic rows are missing, and the list has five rows instead
    // of seven.
    if (LyricStore *lyric = m_lyric) {
        rows << lead(Row::buildSwitchBoolGetBuilder<LyricStore>(
                         lyric, [](LyricStore *s) { return s->enableAutoGetLyric.value(); }, QStringLiteral("自动匹配歌词"),
                         [](LyricStore *s) { s->setEnableAutoGetLyric(); },
                         QStringLiteral("• 当前播放的歌曲没有绑定歌词时，自动根据歌曲名和艺术家尝试匹配歌词")),
                     "searchPage");
        rows << lead(Row::buildSwitchBoolGetBuilder<LyricStore>(
                         lyric, [](LyricStore *s) { return s->doCacheAndUploadLyric.value(); },
                         QStringLiteral("自动缓存并上传歌词"), [](LyricStore *s) { s->setDoCacheAndUploadLyric(); },
                         QStringLiteral("• 开启后，读取出内嵌歌词、外置歌词时，自动判断是否进行缓存并上传到云，以便下次播放时快速引用而不需要重新读取加载和解析\n• 部分系统不支持，开启没有效果")),
                     "cube");
    }
    Row clean = arrowRow("清理歌词缓存", "cube", [this] { detach(clearLyricCache(), "WvnLyricSettingPage.clean"); });
    clean.infoCross = QStringLiteral("• 清理内嵌、外置歌词缓存\n• 如果您的歌曲更换了内嵌或外置歌词，可以点击清理缓存，让『塔文』重新读取得到正确的歌词\n• 歌词缓存占用空间很小");
    // Worked out from infoCross, so that text has to be set first.
    clean.isTrailingInTitle = Row::trailingInTitleFor(clean.infoCross);
    rows << clean;
    m_controller->update_list(std::move(rows));
    m_controller->setIsAllShimmer();
}

int WvnLyricSettingPage::kind() const
{
    return m_theme ? m_theme->lyricOverlayTypeCode() : 1;
}

// A code that toEnum does not know is described as the barrage; Gradient adds no line of its own.
QString WvnLyricSettingPage::kindExplain() const
{
    QString kindText;
    switch (CantrelOverlayType_c::toEnum(kind()).value_or(CantrelOverlayType_e::Barrage)) {
    case CantrelOverlayType_e::Barrage: kindText = QStringLiteral("• 歌词弹幕；把歌词作为弹幕发送，在其他App上也能显示"); break;
    case CantrelOverlayType_e::statuBar: kindText = QStringLiteral("• 状态栏歌词；在状态栏上显示歌词"); break;
    case CantrelOverlayType_e::Desktop: kindText = QStringLiteral("• 桌面歌词"); break;
    case CantrelOverlayType_e::Gradient: break;
    }
    QString text = QStringLiteral("• 该功能会增加性能负担\n") + kindText;
    // a Windows game's own key: it names nothing on another system
    if (DeviceInfo::systemType() == QLatin1String("windows"))
        text += QStringLiteral("\n• 若在全屏游戏中没有显示悬浮歌词，可按下 Alt+Enter 使其窗口化");
    return text;
}

double WvnLyricSettingPage::offset() const
{
    return m_lyric ? m_lyric->tracker().offSetTime() : 0.0;
}

QString WvnLyricSettingPage::codecNote() const
{
    return QStringLiteral("* 塔文歌词编解码器『cantrel』\n  * 支持多种Lrc格式，兼容各种标准和非标准格式\n  * 支持翻译歌词\n"
                          "  * 允许歌词行乱序、一行多时间戳、前后置时间戳等\n");
}

void WvnLyricSettingPage::chooseKind(int code)
{
    const auto kind = CantrelOverlayType_c::toEnum(code);
    // the page offers the barrage and the desktop kinds only
    if (!m_theme || !kind || (*kind != CantrelOverlayType_e::Barrage && *kind != CantrelOverlayType_e::Desktop))
        return;
    m_theme->setLyricOverlayType(*kind);
    // Follows setLyricOverlayType(), so the new kind has been handed to the store when the port is
    // called; the port may be unset.
    if (*kind == CantrelOverlayType_e::Desktop && ports().sendDesktopAppendInfo)
        ports().sendDesktopAppendInfo();
}

// Null, invalid or non-numeric input such as "abc" clears the offset rather than setting 0.
// Without a lyric store nothing happens.
void WvnLyricSettingPage::setOffset(const QVariant &seconds)
{
    if (!m_lyric)
        return;
    bool ok = false;
    // 0.1 + 0.2 arrives as 0.30000000000000004; times 1e6 and rounded it is 300000, and dividing
    // gives 0.3. Null is tested apart from ok, since a null variant of type double converts to 0
    // with ok true.
    const double v = seconds.toDouble(&ok);
    // the stepper's tenths carry binary noise (0.1 + 0.2): keep the value a person typed
    m_lyric->tracker().setOffSetTime(seconds.isValid() && !seconds.isNull() && ok
                                         ? std::optional<double>(std::round(v * 1e6) / 1e6)
                                         : std::nullopt);
}

// The opener set for the whole process comes before the page's own navigator; with neither, the
// tap does nothing.
void WvnLyricSettingPage::openRoute(const QString &route)
{
    if (lyricRouteOpener())
        lyricRouteOpener()(route);
    else if (m_navigator)
        m_navigator->open(route);
}

bool WvnLyricSettingPage::isLoading()
{
    return LyricBarrageLoading::get().on;
}

// Runs the toggle with the switch busy on the open pages. The flag is shared, so a second tap is
// dropped even if it comes from another page.
QCoro::Task<> WvnLyricSettingPage::onLyricBarrageTap()
{
    auto &loading = LyricBarrageLoading::get();
    if (loading.on)
        co_return;
    loading.on = true;
    loading.notify();
    if (ports().toggle) {
        auto toggling = ports().toggle();
        co_await toggling;
    }
    // Keeps the switch busy for barrageHoldMs after the toggle, also when that returned at once or
    // no port is set.
    co_await Clock::sleep(std::chrono::milliseconds(barrageHoldMs));
    loading.on = false;
    // The flag must be false before this, as each rebuild reads it. Pages made during the wait are
    // reached too.
    LyricBarrageLoading::get().notify();
}

QCoro::Task<> WvnLyricSettingPage::onLyricBarrageStyleTapDo(CantrelOverlayType_e kind, QString message)
{
    const bool shown = ports().overlay && ports().overlay->isShow();
    // A style page opens just for the kind now shown: with the desktop lyric on, a tap on the
    // barrage style gives the toast. A missing overlay or theme store counts as not shown.
    if (!shown || !m_theme || m_theme->lyricOverlayType.value() != kind) {
        MyPopup::showSWinToast(message);
        co_return;
    }
    switch (kind) {
    case CantrelOverlayType_e::Barrage: openRoute(QStringLiteral("/setting/lyric/barrageStyle")); break;
    case CantrelOverlayType_e::statuBar: openRoute(QStringLiteral("/setting/lyric/statuBarStyle")); break;
    case CantrelOverlayType_e::Desktop: openRoute(QStringLiteral("/setting/lyric/desktopStyle")); break;
    case CantrelOverlayType_e::Gradient: break;
    }
}

QCoro::Task<> WvnLyricSettingPage::openCodecPage()
{
    QString url = QString::fromLatin1(codecUrlDefault);
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get()) {
        auto reading = rows->getRow(qint64(WvnSettingKey::LyricCodecUrl));
        // An empty stored address counts as none, so the built-in one stays.
        if (const auto stored = co_await reading; stored && !stored->isEmpty())
            url = *stored;
    }
    auto opening = MySheets::showLaunchUrl(url, QStringLiteral("GitHub cantrel"));
    co_await opening;
}

QCoro::Task<> WvnLyricSettingPage::clearLyricCache()
{
    // The confirm function is written before the alert exists, so it shares this holder, which is
    // filled once showAlert() has returned. The QPointer inside turns null if the sheet goes
    // before the clearing ends.
    auto shown = std::make_shared<QPointer<MySheet>>();
    MyAlertOptions o;
    o.onConfirmAsync = [shown]() -> QCoro::Task<std::optional<QVariant>> {
        auto clearing = WvnDataBase::lyricCache().clear();
        co_await clearing;
        if (*shown)
            MySheets::get().close(*shown);
        co_return QVariant(true);
    };
    auto asking = MySheets::showAlert(QStringLiteral("是否清理歌词缓存?"), std::move(o));
    *shown = MySheets::get().top();
    // The top sheet has to be noted before this wait: QCoro tasks start at once, so the alert can
    // already be up by then, whereas after the wait it has been answered.
    co_await asking;
}

QString WvnLyricSettingPage::offsetLabelOf(double seconds)
{
    if (seconds > 0)
        return QStringLiteral("提前");
    if (seconds < 0)
        return QStringLiteral("延后");
    return {};
}

// One decimal with the sign kept: 1.26 gives "1.3 秒" and -0.5 gives "-0.5 秒".
QString WvnLyricSettingPage::offsetText(double seconds)
{
    return QString::number(seconds, 'f', 1) + QStringLiteral(" 秒");
}

QString WvnLyricSettingPage::fontSizeText(double size)
{
    return QString::number(size, 'f', 1);
}

// ---------------------------------------------------------------- middleware

const std::shared_ptr<LyricBarrageStyleMiddleware_c> &LyricBarrageStyleMiddleware_c::shared()
{
    static const auto m = std::make_shared<LyricBarrageStyleMiddleware_c>();
    return m;
}

// Sends the mask message and shows the toast on the way in, then names no other route, so the page
// asked for is kept. Without a send function just the toast appears.
std::optional<QString> LyricBarrageStyleMiddleware_c::redirect(const QString &)
{
    if (send)
        send(BarrageMsg_c{BarrageMsg_c::cmdRangeMask, Json(true)});
    MyPopup::showSWinToast(QStringLiteral("在当前页面会显示悬浮歌词范围遮罩"));
    return std::nullopt;
}

// The counterpart of redirect(): without the false sent here, the mask's last message would still
// be true after the page is gone.
void LyricBarrageStyleMiddleware_c::onPageDisposed(const QString &)
{
    if (send)
        send(BarrageMsg_c{BarrageMsg_c::cmdRangeMask, Json(false)});
}
