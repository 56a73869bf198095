// test-label: lyricpages
#include "app/settings/lyric_setting_page.h"
#include "app/settings/lyric_style_page.h"
#include "quillon/util/json.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/lyric/barrage_overlay.h"
#include "store/shell/theme_store.h"
#include "support/fake_color_scheme.h"
#include "support/lyric_doubles.h"
#include "support/memory_settings_rows.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <algorithm>

namespace {

// A lyric process that "starts" without running anything: the overlay reads as on.
struct IdleOverlayProcess : IOverlayProcess {
    // The program, arguments and environment are ignored and the callback is dropped uncalled, so
    // the returned true is the one answer the overlay gets about its process.
    bool start(const QString &, const QStringList &, const QProcessEnvironment &, std::function<void(bool)>) override
    {
        return true;
    }
};

// Returns a copy of the first row with this key. An unknown key gives an empty map, whose fields
// then read as 0, false or an empty text instead of failing, so a mistyped key shows up as a wrong
// value.
QVariantMap rowOf(const WvnLyricStylePage &page, const QString &key)
{
    for (const QVariant &r : page.rows())
        if (r.toMap().value(QStringLiteral("key")) == key)
            return r.toMap();
    return {};
}

} // namespace

// The tests share one fixture that is rebuilt around them: a real ThemeStore over rows held in
// memory, with a recorder in place of the lyric overlay. The page's ports and route opener are
// static, so init() installs them and cleanup() must take them out again.
class LyricSettingPageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kindSwitchSendsAndStores();
    void styleTapNeedsTheOverlayOfThatKind();
    void offsetTexts_data();
    void offsetTexts();
    void clampsAndSteps_data();
    void clampsAndSteps();
    void coloursApplyAtOnce();
    void sliderStoresWhenItSettles();
    void codecLinkLeadsNowhereUntilSet();
    void resetSendsTheDefaultRecord();
    void scrollStyleIsStoredNotSent();
    void middlewareShowsTheRangeMask();

private:
    // Declared before the store so that it also outlives it when the fixture is destroyed. Tests
    // read the stored text from rows and count the writes in writes.
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<FakeColorScheme> m_scheme;
    std::unique_ptr<ThemeStore> m_theme;
    // Held by value while the store keeps its address, so init() assigns a fresh recorder into the
    // same object. take() hands over the messages so far and leaves the list empty, which lets a
    // test check one step at a time.
    RecordingLyricOverlay m_sent;
    // Counts the calls of the third port, which the page makes on switching to kind 3.
    int m_appendInfos = 0;
    QStringList m_routes;
};

void LyricSettingPageTest::init()
{
    m_rows = std::make_unique<MemorySettingsRows>();
    m_scheme = std::make_unique<FakeColorScheme>();
    m_theme = std::make_unique<ThemeStore>(true);
    m_theme->setColorScheme(m_scheme.get());
    // Emptied in place before the store gets the pointer, so nothing recorded by the previous test
    // remains.
    m_sent = RecordingLyricOverlay();
    m_theme->overlay = &m_sent;
    // The load has to finish before the two clears below; whatever it sends or writes would
    // otherwise be counted as the test's own.
    wait(m_theme->initDo());
    m_sent.sent.clear();
    m_rows->writes.clear();
    m_appendInfos = 0;
    m_routes.clear();
    // The first two ports stay null here; the style tap test fills in the overlay itself. The
    // lambda captures this fixture, as does the route opener, so neither may stay installed after
    // it.
    WvnLyricSettingPage::setPorts({nullptr, nullptr, [this] { ++m_appendInfos; }});
    WvnLyricSettingPage::setRouteOpener([this](const QString &r) { m_routes << r; });
}

// Takes the static hooks out first, then releases the store before the colour scheme it points to
// and the rows behind it.
void LyricSettingPageTest::cleanup()
{
    WvnLyricSettingPage::setPorts({});
    WvnLyricSettingPage::setRouteOpener(nullptr);
    m_theme.reset();
    m_scheme.reset();
    m_rows.reset();
}

// Follows one choice through its effects: the message to the overlay, the stored row, the port
// call and the page's own text.
void LyricSettingPageTest::kindSwitchSendsAndStores()
{
    WvnLyricSettingPage page(m_theme.get(), nullptr, nullptr);
    QVERIFY(page.kindExplain().contains(QStringLiteral("歌词弹幕；")));
    page.chooseKind(3);
    QCOMPARE(m_sent.take(), QStringList{QStringLiteral("{\"cmd\":1002,\"content\":3}")});
    // The message is there as soon as chooseKind() returns, but the row is written later, hence
    // the retry.
    QTRY_COMPARE(m_rows->rows.value(qint64(WvnSettingKey::LyricOverlayType)), QStringLiteral("3"));
    QCOMPARE(m_appendInfos, 1);
    QCOMPARE(page.kind(), 3);
    QVERIFY(page.kindExplain().contains(QStringLiteral("• 桌面歌词")));
    // a Windows game's key means nothing here
    QVERIFY(!page.kindExplain().contains(QStringLiteral("Alt+Enter")));
    // the page offers two kinds only; the barrage kind sends no caption
    page.chooseKind(2);
    // Had kind 2 been accepted, the list compared next would hold two messages. The counter
    // staying at 1 shows that kind 1 does not call the third port.
    page.chooseKind(1);
    QCOMPARE(m_sent.take(), QStringList{QStringLiteral("{\"cmd\":1002,\"content\":1}")});
    QCOMPARE(m_appendInfos, 1);
}

// Four taps in three states: overlay off, on with the barrage kind, on with the desktop kind. The
// first two end in a toast, the last two in a route, so the two lists at the end tell which tap
// went where.
void LyricSettingPageTest::styleTapNeedsTheOverlayOfThatKind()
{
    IdleOverlayProcess process;
    // Borrows the process, which is declared first and therefore destroyed last.
    WvnBarrageOverlay overlay(&process);
    WvnLyricSettingPage::ports().overlay = &overlay;
    WvnLyricSettingPage page(m_theme.get(), nullptr, nullptr);
    ScriptedPopup popups;
    // off: only the toast
    wait(page.onLyricBarrageStyleTapDo(CantrelOverlayType_e::Desktop, QStringLiteral("请先开启桌面歌词")));
    // on, in the barrage kind: the desktop page is refused, the barrage page opens
    wait(overlay.show());
    wait(page.onLyricBarrageStyleTapDo(CantrelOverlayType_e::Desktop, QStringLiteral("请先开启桌面歌词")));
    wait(page.onLyricBarrageStyleTapDo(CantrelOverlayType_e::Barrage, QStringLiteral("请先开启歌词弹幕")));
    page.chooseKind(3);
    wait(page.onLyricBarrageStyleTapDo(CantrelOverlayType_e::Desktop, QStringLiteral("请先开启桌面歌词")));
    QCOMPARE(popups.toasts(), (QStringList{QStringLiteral("请先开启桌面歌词"), QStringLiteral("请先开启桌面歌词")}));
    // The order matters: the barrage route comes from the third tap, the desktop route from the
    // same call that was refused before chooseKind(3).
    QCOMPARE(m_routes, (QStringList{QStringLiteral("/setting/lyric/barrageStyle"), QStringLiteral("/setting/lyric/desktopStyle")}));
    // the overlay row shows the switch on
    QVERIFY(page.controller()->list().first().switchValue);
    // The port points at a local object, so it is emptied before that object goes. If a check
    // above fails and returns early, cleanup() does it.
    WvnLyricSettingPage::ports().overlay = nullptr;
}

// The sign picks the side word: above zero 提前, below zero 延后, and zero gives no word. The text
// keeps the minus sign and one decimal, so 0 reads "0.0 秒".
void LyricSettingPageTest::offsetTexts_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("text");
    QTest::newRow("ahead") << 0.5 << QStringLiteral("提前") << QStringLiteral("0.5 秒");
    QTest::newRow("behind") << -0.5 << QStringLiteral("延后") << QStringLiteral("-0.5 秒");
    QTest::newRow("none") << 0.0 << QString() << QStringLiteral("0.0 秒");
}

void LyricSettingPageTest::offsetTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, side);
    QFETCH(QString, text);
    QCOMPARE(WvnLyricSettingPage::offsetLabelOf(seconds), side);
    QCOMPARE(WvnLyricSettingPage::offsetText(seconds), text);
}

// A row names a style and one control, the value to start from, one action, and the value and
// label expected afterwards. An empty label means that the label is not compared.
void LyricSettingPageTest::clampsAndSteps_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("start"); // applied first through the control itself
    QTest::addColumn<QString>("action"); // "+", "-", "0" (the centre), or a slider position
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("label");
    // One more than 7 would be 8, so the result of 7 shows the upper limit; the next row does the
    // same for the lower limit of 1.
    QTest::newRow("lines: plus at 7") << "desktop" << "lyricNum" << QVariant(7) << "+" << 7.0 << " 7 句 ";
    QTest::newRow("lines: minus at 1") << "desktop" << "lyricNum" << QVariant(1) << "-" << 1.0 << " 1 句 ";
    QTest::newRow("lines: centre") << "desktop" << "lyricNum" << QVariant(5) << "0" << 2.0 << " 2 句 ";
    // From 10 down to 9 shows a step of 1 and that 10 is not the lower limit. The next row shows
    // the upper one: 121 is cut back to 120.
    QTest::newRow("desktop size: minus at 10") << "desktop" << "fontSize" << QVariant(10.0) << "-" << 9.0 << "9";
    QTest::newRow("desktop size: plus at 120") << "desktop" << "fontSize" << QVariant(120.0) << "+" << 120.0 << "120";
    QTest::newRow("desktop size: centre") << "desktop" << "fontSize" << QVariant(80.0) << "0" << 51.0 << "51";
    QTest::newRow("desktop width: left end") << "desktop" << "hWidth" << QVariant(0.5) << "0" << 0.1 << "";
    QTest::newRow("desktop offset: plus 0.1") << "desktop" << "offsetTime" << QVariant(1.0) << "+" << 1.1 << "1.1 秒";
    QTest::newRow("desktop offset: centre") << "desktop" << "offsetTime" << QVariant(-3.0) << "0" << 1.0 << "1.0 秒";
    // A slider takes a position, not the value itself: position 0.5 ends up as 35.0 here, and
    // position 0 on the barrage height below as 0.05.
    QTest::newRow("status top: half") << "statuBar" << "hBarrageDyPx" << QVariant(0.0) << "0.5" << 35.0 << "";
    QTest::newRow("status size: plus 1") << "statuBar" << "fontSize" << QVariant(36.0) << "+" << 37.0 << "37";
    QTest::newRow("status offset: centre") << "statuBar" << "offsetTime" << QVariant(5.0) << "0" << 0.0 << "0.0 秒";
    // Size labels differ by style: the desktop prints 51 without decimals, barrage and scroll
    // print one, as in 50.0.
    QTest::newRow("barrage size: centre") << "barrage" << "fontSize" << QVariant(90.0) << "0" << 50.0 << "50.0";
    QTest::newRow("barrage height: bottom clamp") << "barrage" << "hBarrageHight" << QVariant(0.3) << "0" << 0.05 << "";
    QTest::newRow("scroll padding: plus at 499") << "scroll" << "itemLinePadding" << QVariant(499.0) << "+" << 500.0 << "500.0";
}

// Drives one control through the page's public calls and reads the result back from rows(), the
// same data the view is given.
void LyricSettingPageTest::clampsAndSteps()
{
    QFETCH(QString, style);
    QFETCH(QString, key);
    QFETCH(QVariant, start);
    QFETCH(QString, action);
    QFETCH(double, stored);
    QFETCH(QString, label);
    WvnLyricStylePage page(m_theme.get());
    page.setStyle(style);
    // The lambda runs at once. It gives null for an unknown key, which the check below catches
    // before the pointer is used.
    const auto *control = [&]() -> const WvnLyricStylePage::Control * {
        for (const auto &c : page.controls())
            if (c.key == key)
                return &c;
        return nullptr;
    }();
    QVERIFY(control);
    control->apply(start);
    // The step actions are tested first, so "+" and "-" work whatever the control's type. "0" then
    // depends on the type: a slider moves to position 0, another control goes back to its default,
    // as the line count does from 5 to 2.
    if (action == u"+")
        page.step(key, 1);
    else if (action == u"-")
        page.step(key, -1);
    else if (control->type == u"slider")
        page.slide(key, action.toDouble());
    else
        page.resetField(key);
    // QCOMPARE compares doubles with a small tolerance, so 1.0 plus 0.1 matches 1.1 despite
    // rounding. An expected 0.0 has to be met exactly.
    QCOMPARE(rowOf(page, key).value(QStringLiteral("value")).toDouble(), stored);
    if (!label.isEmpty())
        QCOMPARE(rowOf(page, key).value(QStringLiteral("label")).toString(), label);
}

// The last argument of slide() separates a drag in progress from its end: false changes the style
// in memory and sends it, true also leads to a stored row.
void LyricSettingPageTest::sliderStoresWhenItSettles()
{
    WvnLyricStylePage page(m_theme.get());
    page.setStyle(QStringLiteral("desktop"));
    const qint64 key = qint64(WvnSettingKey::LyricDesktopStyle);
    // Counts writes to the desktop style's key alone, so rows written for other settings do not
    // disturb the result.
    const auto writes = [this, key] {
        return std::count_if(m_rows->writes.cbegin(), m_rows->writes.cend(), [key](const auto &w) { return w.first == key; });
    };
    // a drag moves the lyric at every step and writes no row yet
    for (double x : {0.2, 0.3, 0.4})
        page.slide(QStringLiteral("hBarrageDy"), x, false);
    QCOMPARE(m_sent.take().size(), 3);
    QCOMPARE(m_theme->lyricDesktopStyle->hBarrageDy, 0.4);
    // let go: one row, where it ended
    page.slide(QStringLiteral("hBarrageDy"), 0.45, true);
    // Four calls of slide() lead to one write. The row must hold 0.45, the last position, and not
    // one of the drag's.
    QTRY_COMPARE(writes(), 1);
    QCOMPARE(m_theme->lyricDesktopStyle->hBarrageDy, 0.45);
    QVERIFY(m_rows->rows.value(key).contains(QStringLiteral("\"hBarrageDy\":0.45")));
}

void LyricSettingPageTest::codecLinkLeadsNowhereUntilSet()
{
    // no address of someone else's by default: a name that resolves nowhere
    const QUrl url(QString::fromLatin1(WvnLyricSettingPage::codecUrlDefault));
    QVERIFY(url.isValid());
    QVERIFY2(url.host().endsWith(QStringLiteral(".invalid")), qPrintable(url.toString()));
}

void LyricSettingPageTest::coloursApplyAtOnce()
{
    WvnLyricStylePage page(m_theme.get());
    page.setStyle(QStringLiteral("desktop"));
    // unset: the swatch shows the display's own colour
    QCOMPARE(rowOf(page, QStringLiteral("fontColor")).value(QStringLiteral("color")).value<QColor>(), QColor::fromRgba(0xB2C8D2E6));
    // The row offers a colour even when none is chosen, so isSet is what tells an unset colour
    // from a chosen one.
    QVERIFY(!rowOf(page, QStringLiteral("fontColor")).value(QStringLiteral("isSet")).toBool());
    page.setColor(QStringLiteral("fontColor"), QColor::fromRgba(0xFF123456));
    QCOMPARE(m_theme->lyricDesktopStyle->fontColor, MyArgb(0xFF123456));
    const QStringList sent = m_sent.take();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().startsWith(QStringLiteral("{\"cmd\":1130,")));
    // The colour travels as a decimal number: 0xFF123456 is 4278190080 + 1193046 = 4279383126. The
    // stored row below holds the same digits.
    QVERIFY(sent.first().contains(QStringLiteral("\"fontColor\":4279383126")));
    QTRY_VERIFY(m_rows->rows.value(qint64(WvnSettingKey::LyricDesktopStyle)).contains(QStringLiteral("4279383126")));
    // without a sheet layer the colour sheet opens nothing and changes nothing
    page.pickColor(QStringLiteral("fontColor"));
    QVERIFY(m_sent.take().isEmpty());
}

// Starts from a record that differs from the defaults in three fields, so a reset that missed one
// of them would show in the message.
void LyricSettingPageTest::resetSendsTheDefaultRecord()
{
    WvnLyricStylePage page(m_theme.get());
    page.setStyle(QStringLiteral("desktop"));
    CantrelDesktopStyle_c changed;
    changed.fontColor = 0xFF000000;
    changed.selectFontColor = 0xFFFFFFFF;
    changed.lyricNum = 5;
    m_theme->setLyricDesktopStyle(changed);
    // Throws away the message sent by the change above, leaving the reset's message alone in the
    // list.
    m_sent.take();
    // asking first: without anyone to answer nothing changes
    page.askReset();
    QCOMPARE(m_theme->lyricDesktopStyle->lyricNum, 5);
    // Acts without asking; askReset() above is the path that waits for an answer.
    page.resetAll();
    const QString fresh = BarrageMsg_c{1130, CantrelDesktopStyle_c().toJson()}.toJsonStr();
    QCOMPARE(m_sent.take(), QStringList{fresh});
    // A reset leaves the two colours without a value instead of writing the display's colour into
    // them.
    QVERIFY(!m_theme->lyricDesktopStyle->fontColor);
    QVERIFY(!m_theme->lyricDesktopStyle->selectFontColor);
}

void LyricSettingPageTest::scrollStyleIsStoredNotSent()
{
    WvnLyricStylePage page(m_theme.get());
    page.setStyle(QStringLiteral("scroll"));
    QCOMPARE(rowOf(page, QStringLiteral("fontColor")).value(QStringLiteral("label")).toString(), QStringLiteral("默认"));
    // One toggle turns the flag to false, so it is on by default.
    page.toggle(QStringLiteral("isBlodSelect"));
    QVERIFY(!m_theme->lyricScrollStyle->isBlodSelect);
    QTRY_VERIFY(m_rows->rows.value(qint64(WvnSettingKey::LyricScrollStyle)).contains(QStringLiteral("\"isBlodSelect\":false")));
    // init() emptied the recorder and nothing was taken since, so this covers the whole test, the
    // toggle included.
    QVERIFY(m_sent.take().isEmpty());
}

// Calls the shared middleware directly, without a router: redirect() stands for entering the page
// and onPageDisposed() for leaving it.
void LyricSettingPageTest::middlewareShowsTheRangeMask()
{
    auto &m = *LyricBarrageStyleMiddleware_c::shared();
    QList<BarrageMsg_c> sent;
    m.send = [&sent](const BarrageMsg_c &msg) { sent << msg; };
    ScriptedPopup popups;
    QVERIFY(!m.redirect(QStringLiteral("/setting/lyric/desktopStyle")));
    m.onPageDisposed(QStringLiteral("/setting/lyric/desktopStyle"));
    // The hook writes into a local list, and the middleware is shared beyond this test. It is
    // removed before the comparisons, since a failed one returns from the function.
    m.send = nullptr;
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].toJsonStr(), QStringLiteral("{\"cmd\":1001,\"content\":true}"));
    QCOMPARE(sent[1].toJsonStr(), QStringLiteral("{\"cmd\":1001,\"content\":false}"));
    QCOMPARE(popups.toasts(), QStringList{QStringLiteral("在当前页面会显示悬浮歌词范围遮罩")});
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
WVN_TEST_MAIN(LyricSettingPageTest)
#include "lyric_setting_page_test.moc"
