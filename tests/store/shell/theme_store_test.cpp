// test-label: settings
#include "database/db_test_util.h"
#include "database/manager/settings_rows_port.h"
#include "database/sql/singletion.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/shell/theme_store.h"
#include "support/fake_color_scheme.h"
#include "support/lyric_doubles.h"
#include "support/setting_doubles.h"
#include "support/test_support.h"

#include <QQuickWindow>
#include <QSignalSpy>

namespace {

namespace Key = WvnSettingKey;
using Idx = MyThemeIndex_e;
using Style = MyThemeWindowBackgroundStyle_e;

// Meant to run before a rig loads, because the tests expect rows to take effect in load(). Note
// that setSingle() takes the value first and the key second, the reverse of this helper. QVERIFY
// here returns from the helper alone, so after a failed write the calling test still runs on,
// already marked as failed.
void putThemeRow(qint64 key, const QString &value)
{
    QVERIFY(wait(WvnDataBase::setSingle(value, key)));
}

// An absent row comes back as nullopt, which is different from a row holding empty text. Tests use
// `!themeRow(key)` to show that nothing was written or that a row was removed.
std::optional<QString> themeRow(qint64 key)
{
    return wait(DbSettingsRowsPort::instance().getRow(key));
}

// The day is fixed so that results do not depend on when the tests run. A QDateTime built without
// a zone is local time, so 07:00 here means 07:00 on the local clock, whatever the machine's zone.
qint64 localMs(int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 12), QTime(hour, minute)).toMSecsSinceEpoch();
}

// A main-process store with its neighbours replaced by doubles.
struct ThemeRig {
    // The three doubles are declared ahead of the store on purpose: members are destroyed in
    // reverse order, so the store goes first and its pointers to them stay valid to the end.
    FakeColorScheme scheme;
    RecordingEffectLayer effects;
    RecordingLyricOverlay overlay;
    ThemeStore store;
    // Pass false for a store that plays the lyric process. Construction only wires the doubles in
    // and does not load, which leaves room to attach spies or to set overlay to null before
    // load().
    explicit ThemeRig(bool main = true)
        : store(main)
    {
        store.setColorScheme(&scheme);
        store.effectLayer = &effects;
        store.overlay = &overlay;
    }
    // Blocks until the start-up load is over, so a test can check the store on the next line.
    void load() { wait(store.initDo()); }
};

QList<qint64> storedThemeKeys()
{
    QList<qint64> keys;
    // The result is kept in a named variable because the loop below iterates over what it points
    // to; looping over `*wait(...)` directly would leave the range pointing into a destroyed
    // temporary.
    const auto rows = wait(WvnDataBase::singletion().findAll());
    for (const auto &r : *rows)
        keys << r.id;
    return keys;
}

} // namespace

// Each test writes rows, builds a ThemeRig, loads it, then checks three things: the store's
// fields, what the doubles recorded, and the rows left in the database. A second rig on the same
// rows stands for the next start of the program. A slot named with _data supplies the table for
// the slot of the same name, and Qt Test finds it by that suffix.
class ThemeStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstStart();
    void badThemeCodes_data();
    void badThemeCodes();
    void rowsApplied();
    void followTimeFromRows_data();
    void followTimeFromRows();
    void followTimeStartMoved();
    void dayAndNightChoice();
    void effectLiveAndNextStart();
    void effectTint();
    void windowEffectLayerOnQtWindow();
    void lyricSettersMainProcess();
    void lyricSettersLyricProcess();
    void badStyleRow();
    void styleRowsHeldToTheLimits();
    void startMap();
    void applyStartMap();
    void backgroundPictures();
};

void ThemeStoreTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

// Qt Test calls this before each test function and also before each row of a data table, so no row
// written by one case reaches the next. Rows do survive inside a single test, which the restart
// checks depend on.
void ThemeStoreTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void ThemeStoreTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void ThemeStoreTest::firstStart()
{
    ThemeRig r;
    // Attached before load(), otherwise a rebuild fired during the load would go unseen and the
    // zero count below would prove nothing.
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    r.load();
    ThemeStore &s = r.store;
    QVERIFY(s.isLoaded());
    QCOMPARE(s.useModel, MyThemeUseModel_e::followSystem);
    QCOMPARE(s.index, Idx::SimplicityLight);
    QVERIFY(s.isFollowingSystem());
    QCOMPARE(s.windowBackgroundStyle, Style::None);
    QCOMPARE(s.appliedWindowBackgroundStyle, Style::None);
    QCOMPARE(s.windowScan, 1.0);
    QCOMPARE(s.windowPadding, MyPadding_c());
    QCOMPARE(s.lyricOverlayType, CantrelOverlayType_e::Barrage);
    // With no margin and scale rows there is nothing to rebuild for. rowsApplied() has both rows
    // and expects two.
    QCOMPARE(rebuilds.count(), 0);
    // no effect: the applied style is None while the theme is applied
    QCOMPARE(r.effects.requested(), WindowEffect_c{});
    // only the use model is written: its setter always writes
    QCOMPARE(storedThemeKeys(), QList<qint64>{Key::ThemeUseModel});
    QCOMPARE(themeRow(Key::ThemeUseModel), QStringLiteral("3"));
    QVERIFY(r.overlay.sent.isEmpty());

    // the system turns dark
    r.scheme.setDark(true);
    // Read without a wait, so the switch has to be complete when setDark() returns. The defaults
    // for day and night come from different families: SimplicityLight by day, tavrinNight by
    // night.
    QCOMPARE(s.index, Idx::tavrinNight);
}

// A code is accepted only if it names a theme of the right half of the day; otherwise that half
// falls back to its own default. For example 1 is tavrinNight, so as a day code it gives
// SimplicityLight, while the same 1 in the night column of the last row is kept.
void ThemeStoreTest::badThemeCodes_data()
{
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("night");
    QTest::addColumn<Idx>("lightIndex");
    QTest::addColumn<Idx>("nightIndex");
    QTest::newRow("6 is no theme") << "6" << "6" << Idx::SimplicityLight << Idx::tavrinNight;
    QTest::newRow("-1 is None") << "-1" << "-1" << Idx::SimplicityLight << Idx::tavrinNight;
    // The night column is empty text here: a row that exists but holds no number falls back in the
    // same way as a word does.
    QTest::newRow("not a number") << "day" << "" << Idx::SimplicityLight << Idx::tavrinNight;
    QTest::newRow("too large") << "99" << "9" << Idx::SimplicityLight << Idx::tavrinNight;
    QTest::newRow("a night theme by day") << "1" << "0" << Idx::SimplicityLight << Idx::tavrinNight;
    QTest::newRow("glass") << "7" << "8" << Idx::GlassLight << Idx::GlassNight;
    QTest::newRow("tavrin") << "0" << "1" << Idx::tavrinLight << Idx::tavrinNight;
}

void ThemeStoreTest::badThemeCodes()
{
    QFETCH(QString, light);
    QFETCH(QString, night);
    QFETCH(Idx, lightIndex);
    QFETCH(Idx, nightIndex);
    putThemeRow(Key::ThemeLightIndex, light);
    putThemeRow(Key::ThemeNightIndex, night);
    // Use model 1 shows the day theme, so the last check proves that the corrected code also
    // reaches the index on display, not just the lightIndex field.
    putThemeRow(Key::ThemeUseModel, QStringLiteral("1"));
    ThemeRig r;
    r.load();
    QCOMPARE(r.store.lightIndex, lightIndex);
    QCOMPARE(r.store.nightIndex, nightIndex);
    QCOMPARE(r.store.index, lightIndex);
}

void ThemeStoreTest::rowsApplied()
{
    putThemeRow(Key::ThemeUseModel, QStringLiteral("2"));
    putThemeRow(Key::ThemeNightIndex, QStringLiteral("5"));
    putThemeRow(Key::NightImageForegroundColor, QStringLiteral("false"));
    putThemeRow(Key::WindowPadding, QStringLiteral("{\"top\":0.1,\"bottom\":0,\"left\":0.05,\"right\":0}"));
    putThemeRow(Key::WindowScan, QStringLiteral("1.25"));
    putThemeRow(Key::WindowBackgroundStyle, QStringLiteral("4"));
    putThemeRow(Key::LyricOverlayType, QStringLiteral("3"));
    // One field of the style is enough: the fields left out do not make the row unreadable, and 40
    // is taken over.
    putThemeRow(Key::LyricScrollStyle, QStringLiteral("{\"fontSize\":40.0}"));
    ThemeRig r;
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    r.load();
    ThemeStore &s = r.store;
    QCOMPARE(s.index, Idx::SimplicityNight);
    QVERIFY(!s.enableNightImageForegroundColor);
    QCOMPARE(s.windowPadding.top, 0.1);
    QCOMPARE(s.windowScan, 1.25);
    // margins and scale go through their setters, which rebuild
    QCOMPARE(rebuilds.count(), 2);
    QCOMPARE(s.windowBackgroundStyle, Style::Acrylic);
    QCOMPARE(s.appliedWindowBackgroundStyle, Style::Acrylic);
    QCOMPARE(s.lyricOverlayType, CantrelOverlayType_e::Desktop);
    QCOMPARE(s.lyricScrollStyle->fontSize, 40.0);
    // Neither of these two kinds has a style row, so 0 and 1 are the defaults of their styles. The
    // offset follows the kind passed in: the current kind is Desktop, yet asking for statuBar
    // gives 0.
    QCOMPARE(s.lyricStyleOffsetTime(CantrelOverlayType_e::statuBar), 0.0);
    QCOMPARE(s.lyricStyleOffsetTime(CantrelOverlayType_e::Desktop), 1.0);
    // the window set-up applies the stored effect once the window is shown
    wait(s.updateWindowBackgroundStyle());
    QCOMPARE(r.effects.requested().kind, WindowEffectKind_e::Acrylic);
    // The dark flag comes from the theme, not from the style: use model 2 put SimplicityNight on
    // display.
    QCOMPARE(r.effects.requested().dark, std::optional<bool>(true));

    // a scale outside the page's range keeps 1
    putThemeRow(Key::WindowScan, QStringLiteral("0.0"));
    // Valid JSON but an array, where four named sides are expected. It is treated like a missing
    // value and the defaults are used.
    putThemeRow(Key::WindowPadding, QStringLiteral("[1]"));
    ThemeRig bad;
    bad.load();
    QCOMPARE(bad.store.windowScan, 1.0);
    QCOMPARE(bad.store.windowPadding, MyPadding_c());
    // The bad text is replaced in the database as well, so the next start reads a good row. The
    // comparison is on the exact text, so the order of the sides and the form 0.0 are part of what
    // is checked.
    QCOMPARE(themeRow(Key::WindowPadding), QStringLiteral("{\"top\":0.0,\"bottom\":0.0,\"left\":0.0,\"right\":0.0}"));
}

// Starts are minutes after midnight: 420 is 07:00, 1080 is 18:00, 1200 is 20:00 and 360 is 06:00.
// The starting minute belongs to the half it opens, so 17:59 is still day and 18:00 is night. When
// the day starts later than the night, as with 1200 and 360, it is the day that runs across
// midnight: 05:59 is day, 06:00 is night and 20:00 is day again.
void ThemeStoreTest::followTimeFromRows_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("night");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("isNight");
    QTest::newRow("06:59") << 420 << 1080 << QTime(6, 59) << true;
    QTest::newRow("07:00") << 420 << 1080 << QTime(7, 0) << false;
    QTest::newRow("17:59") << 420 << 1080 << QTime(17, 59) << false;
    QTest::newRow("18:00") << 420 << 1080 << QTime(18, 0) << true;
    QTest::newRow("night after midnight, 05:59") << 1200 << 360 << QTime(5, 59) << false;
    QTest::newRow("night after midnight, 06:00") << 1200 << 360 << QTime(6, 0) << true;
    QTest::newRow("night after midnight, 20:00") << 1200 << 360 << QTime(20, 0) << false;
    // Both halves start at 10:00, which leaves no span for either; night is the expected answer at
    // noon.
    QTest::newRow("equal starts") << 600 << 600 << QTime(12, 0) << true;
}

void ThemeStoreTest::followTimeFromRows()
{
    QFETCH(int, day);
    QFETCH(int, night);
    QFETCH(QTime, now);
    QFETCH(bool, isNight);
    putThemeRow(Key::ThemeUseModel, QStringLiteral("4"));
    putThemeRow(Key::ThemeLightTime, QString::number(day));
    putThemeRow(Key::ThemeNightTime, QString::number(night));
    // a minute before, then the clock crosses `now`
    ManualClock clock(localMs(now.hour(), now.minute()) - 60 * 1000);
    ThemeRig r;
    r.load();
    // 420 splits into 420 / 60 = 7 hours and 420 % 60 = 0 minutes, so the field holds 07:00.
    QCOMPARE(r.store.lightTime, QTime(day / 60, day % 60));
    QVERIFY(r.store.isFollowingTime());
    clock.advance(60 * 1000);
    QCOMPARE(r.store.isNight(), isNight);
}

void ThemeStoreTest::followTimeStartMoved()
{
    // No start rows are written, so the default night start applies; the first check needs it to
    // be no later than 19:00.
    ManualClock clock(localMs(19, 0));
    putThemeRow(Key::ThemeUseModel, QStringLiteral("4"));
    ThemeRig r;
    r.load();
    QVERIFY(r.store.isNight());
    // the night now starts at 21:00: day at once, night again at 21:00
    wait(r.store.setFollowingTimeToNightTime(QTime(21, 0, 30)));
    QVERIFY(r.store.isLight());
    // Rows hold whole minutes: 21:00:30 becomes 21 * 60 + 0 = 1260 and the 30 seconds are dropped.
    QCOMPARE(themeRow(Key::ThemeNightTime), QStringLiteral("1260"));
    // 19:00 plus 119 minutes is 20:59, the last minute of the day. The one-minute step after it
    // lands exactly on the new start.
    clock.advance(119 * 60 * 1000);
    QVERIFY(r.store.isLight());
    clock.advance(60 * 1000);
    QVERIFY(r.store.isNight());
    // a day theme chosen by hand holds for the rest of the night
    wait(r.store.useLight());
    // The clock is now at 21:30, well inside the night, and the passing half hour must not bring
    // the night theme back.
    clock.advance(30 * 60 * 1000);
    QVERIFY(r.store.isLight());
}

void ThemeStoreTest::dayAndNightChoice()
{
    ThemeRig r;
    r.load();
    // GlassNight is refused as a day theme. The false result and the absent row go together: a
    // rejected choice must not be saved.
    QVERIFY(!r.store.setLightIndex(Idx::GlassNight));
    QVERIFY(!themeRow(Key::ThemeLightIndex));
    QVERIFY(r.store.setLightIndex(Idx::GlassLight));
    QCOMPARE(themeRow(Key::ThemeLightIndex), QStringLiteral("7"));
    QCOMPARE(r.store.index, Idx::GlassLight); // the system is light: shown at once
    // The night choice is saved but stays out of sight while the system is light, so the index
    // remains GlassLight until the use model is set to Night below.
    QVERIFY(r.store.setNightIndex(Idx::NormalNight));
    QCOMPARE(themeRow(Key::ThemeNightIndex), QStringLiteral("3"));
    QCOMPARE(r.store.index, Idx::GlassLight);
    wait(r.store.setUseModel(MyThemeUseModel_e::Night));
    QCOMPARE(themeRow(Key::ThemeUseModel), QStringLiteral("2"));
    QCOMPARE(r.store.index, Idx::NormalNight);
}

// Three rigs on the same rows act as three starts. The field windowBackgroundStyle is the user's
// choice and changes at once, while appliedWindowBackgroundStyle is what this run works with.
// Turning an effect on from None, or off to None, changes the stored code alone and waits for the
// next start.
void ThemeStoreTest::effectLiveAndNextStart()
{
    // None applied: choosing an effect only writes its code
    {
        ThemeRig r;
        r.load();
        // Drops what the load itself recorded, so that the empty list below speaks for the setter
        // alone.
        r.effects.requests.clear();
        wait(r.store.setWindowBackgroundStyle(Style::Acrylic));
        QCOMPARE(r.store.windowBackgroundStyle, Style::Acrylic);
        QCOMPARE(r.store.appliedWindowBackgroundStyle, Style::None);
        QVERIFY(r.effects.requests.isEmpty());
        QCOMPARE(themeRow(Key::WindowBackgroundStyle), QStringLiteral("4"));
    }
    // after a restart it is applied
    {
        ThemeRig r;
        r.load();
        QCOMPARE(r.store.appliedWindowBackgroundStyle, Style::Acrylic);
        wait(r.store.updateWindowBackgroundStyle());
        QCOMPARE(r.effects.requested().kind, WindowEffectKind_e::Acrylic);
        // between two effects the change shows at once
        r.effects.requests.clear();
        wait(r.store.setWindowBackgroundStyle(Style::Transparent));
        // Exactly one request: a setter that asked the layer twice would fail here, and the same
        // count is checked again after None is chosen to show that no further request went out.
        QCOMPARE(r.effects.requests.size(), 1);
        QCOMPARE(r.effects.requested().kind, WindowEffectKind_e::Transparent);
        QCOMPARE(themeRow(Key::WindowBackgroundStyle), QStringLiteral("2"));
        // off waits for the next start too
        wait(r.store.setWindowBackgroundStyle(Style::None));
        QCOMPARE(r.effects.requests.size(), 1);
        QCOMPARE(r.store.appliedWindowBackgroundStyle, Style::Transparent);
        QCOMPARE(themeRow(Key::WindowBackgroundStyle), QStringLiteral("1"));
    }
    // The third start reads code 1, written by the choice of None, and so comes up without an
    // effect.
    ThemeRig r;
    r.load();
    QCOMPARE(r.store.appliedWindowBackgroundStyle, Style::None);
}

void ThemeStoreTest::effectTint()
{
    const QColor white(255, 255, 255, 128);
    const QColor dark(0x2F, 0x36, 0x3E, 128);
    QCOMPARE(ThemeStore::effectFor(Style::TransparentColor, Idx::tavrinNight).tint, std::optional<QColor>(dark));
    QCOMPARE(ThemeStore::effectFor(Style::TransparentColor, Idx::GlassLight).tint, std::optional<QColor>(white));
    // A theme of None shows that tint and dark flag are decided separately: the tint is white for
    // a light theme and dark otherwise, whereas the flag is true for a night theme and false
    // otherwise. None therefore gets the dark tint with dark set to false.
    QCOMPARE(ThemeStore::effectFor(Style::TransparentColor, Idx::None).tint, std::optional<QColor>(dark));
    QCOMPARE(ThemeStore::effectFor(Style::TransparentColor, Idx::None).dark, std::optional<bool>(false));
    QCOMPARE(ThemeStore::effectFor(Style::Mica, Idx::GlassNight).dark, std::optional<bool>(true));
    // Without a style the whole effect is empty; even the dark flag of the night theme is left
    // out.
    QCOMPARE(ThemeStore::effectFor(Style::None, Idx::GlassNight), WindowEffect_c{});

    // a theme change re-tints the applied effect
    putThemeRow(Key::WindowBackgroundStyle, QStringLiteral("3"));
    putThemeRow(Key::ThemeUseModel, QStringLiteral("2"));
    ThemeRig r;
    r.load();
    wait(r.store.updateWindowBackgroundStyle());
    QCOMPARE(r.effects.requested().tint, std::optional<QColor>(dark));
    // There is no second call of updateWindowBackgroundStyle() here. The theme change alone has to
    // send the effect again with the new tint and flag.
    wait(r.store.useLight());
    QCOMPARE(r.effects.requested().tint, std::optional<QColor>(white));
    QCOMPARE(r.effects.requested().dark, std::optional<bool>(false));
}

void ThemeStoreTest::windowEffectLayerOnQtWindow()
{
    QQuickWindow window;
    window.setColor(Qt::white);
    bool compositor = false;
    // The lambda holds the flag by reference, so the test can turn the compositor on later for the
    // same layer object.
    QtWindowEffectLayer layer(&window, [&compositor] { return compositor; });
    const WindowEffect_c tinted{WindowEffectKind_e::Transparent, QColor(255, 255, 255, 128), false};
    // no compositor: recorded, nothing applied
    layer.setEffect(tinted);
    QCOMPARE(layer.requested(), tinted);
    QCOMPARE(layer.applied().kind, WindowEffectKind_e::Disabled);
    QCOMPARE(window.color(), QColor(Qt::white));
    compositor = true;
    // The same effect is set a second time and must now take hold. A layer that returned early
    // because the value equals requested() would leave the window white.
    layer.setEffect(tinted);
    QCOMPARE(layer.applied(), tinted);
    QCOMPARE(window.color(), QColor(255, 255, 255, 128));
    // Transparency per pixel needs an alpha channel in the window's surface, which is why the
    // layer must ask for one as well as set a translucent colour.
    QCOMPARE(window.format().alphaBufferSize(), 8);
    // a blurred kind has no form here: the window's own colour again
    layer.setEffect({WindowEffectKind_e::Mica, std::nullopt, true});
    QCOMPARE(layer.applied().kind, WindowEffectKind_e::Disabled);
    QCOMPARE(window.color(), QColor(Qt::white));
    // offscreen has no compositor
    QVERIFY(!QtWindowEffectLayer::desktopHasCompositor());
}

// One setter call in the main process does four things: it assigns the value, emits its change
// signal, sends one command to the lyric process and writes the row. The checks follow that for
// the kind and then for the three styles.
void ThemeStoreTest::lyricSettersMainProcess()
{
    ThemeRig r;
    r.load();
    ThemeStore &s = r.store;
    QSignalSpy kindSpy(&s, &ThemeStore::lyricOverlayTypeChanged);
    s.setLyricOverlayType(CantrelOverlayType_e::Desktop);
    QCOMPARE(kindSpy.count(), 1);
    // The message is compared as exact text; its content 3 is the same code that goes into the
    // row. take() also has to empty the list, since the next setter is expected to leave exactly
    // one message in it.
    QCOMPARE(r.overlay.take(), QStringList{QStringLiteral("{\"cmd\":1002,\"content\":3}")});
    QCOMPARE(themeRow(Key::LyricOverlayType), QStringLiteral("3"));

    CantrelDesktopStyle_c desktop;
    desktop.setLyricNum(4);
    s.setLyricDesktopStyle(desktop);
    QCOMPARE(r.overlay.sent.size(), 1);
    QCOMPARE(r.overlay.sent.first().cmd, ThemeStore::cmdDesktopStyle);
    QCOMPARE(JsonHelper::dump(r.overlay.sent.first().content), JsonHelper::dump(desktop.toJson()));
    QCOMPARE(themeRow(Key::LyricDesktopStyle), JsonHelper::dump(desktop.toJson()));
    r.overlay.take();

    CantrelBarrageStyle_c barrage;
    // The row is compared with what barrage holds after this call, not with the number 500, so the
    // check stays right if the setter holds the size to a limit.
    barrage.setFontSize(500);
    s.setLyricBarrageStyle(barrage);
    CantrelStatuBarStyle_c bar;
    bar.setWidthPercent(0.7);
    s.setLyricStatuBarStyle(bar);
    QCOMPARE(r.overlay.sent.size(), 2);
    QCOMPARE(r.overlay.sent.at(0).cmd, ThemeStore::cmdBarrageStyle);
    QCOMPARE(r.overlay.sent.at(1).cmd, ThemeStore::cmdStatuBarStyle);
    QCOMPARE(themeRow(Key::LyricBarrageStyle), JsonHelper::dump(barrage.toJson()));
    QCOMPARE(themeRow(Key::LyricStatuBarStyle), JsonHelper::dump(bar.toJson()));
    r.overlay.take();

    // the scrolling lyric style is the main window's: saved, never sent
    s.lyricScrollStyle.edit().setFontSize(90);
    s.saveLyricScrollStyle();
    QVERIFY(r.overlay.sent.isEmpty());
    QCOMPARE(themeRow(Key::LyricScrollStyle), JsonHelper::dump(s.lyricScrollStyle->toJson()));

    // in the main process an isMainApp-off call only assigns
    s.setLyricOverlayType(CantrelOverlayType_e::Gradient, false);
    QVERIFY(r.overlay.sent.isEmpty());
    QCOMPARE(themeRow(Key::LyricOverlayType), QStringLiteral("3"));

    // rows written back at the next load, nothing sent (no lyric process yet)
    ThemeRig next;
    // Must be set before load(): the load has to cope with a null overlay while it reads and
    // writes back the lyric rows.
    next.store.overlay = nullptr;
    next.load();
    // Desktop and not Gradient: the last change stayed in memory, so the stored 3 decides at the
    // next start.
    QCOMPARE(next.store.lyricOverlayType, CantrelOverlayType_e::Desktop);
    QCOMPARE(next.store.lyricDesktopStyle->lyricNum, 4);
    QCOMPARE(next.store.lyricScrollStyle->fontSize, 90.0);
}

void ThemeStoreTest::lyricSettersLyricProcess()
{
    ThemeRig r(false);
    r.load();
    ThemeStore &s = r.store;
    QVERIFY(s.isLoaded());
    // No theme is picked in this process. The index stays None, and theme() then falls back to the
    // colours of tavrinLight.
    QCOMPARE(s.index, Idx::None);
    QCOMPARE(s.theme().bgColor(), MyTheme_c::tavrinLight().extension().bgColor());
    QSignalSpy kindSpy(&s, &ThemeStore::lyricOverlayTypeChanged);
    s.setLyricOverlayType(CantrelOverlayType_e::Desktop, false);
    QCOMPARE(s.lyricOverlayType, CantrelOverlayType_e::Desktop);
    QCOMPARE(kindSpy.count(), 1);
    // the lyric process never sends and never writes, whatever it is called with
    s.setLyricBarrageStyle(CantrelBarrageStyle_c(), true);
    wait(s.setUseModel(MyThemeUseModel_e::Night));
    QVERIFY(r.overlay.sent.isEmpty());
    // The empty table covers the load too: in the main process load() alone already leaves the use
    // model row behind, as firstStart() shows.
    QVERIFY(storedThemeKeys().isEmpty());
}

void ThemeStoreTest::badStyleRow()
{
    putThemeRow(Key::LyricDesktopStyle, QStringLiteral("{not json"));
    // One field of the wrong type discards the whole style, the same as text that is not JSON at
    // all.
    putThemeRow(Key::LyricBarrageStyle, QStringLiteral("{\"fontSize\":\"50\"}")); // a text where a number belongs
    // Must be in place before load(), because the two parse errors are logged while the rows are
    // read.
    LogCapture log;
    ThemeRig r;
    r.load();
    QCOMPARE(r.store.lyricDesktopStyle.value(), CantrelDesktopStyle_c());
    QCOMPARE(r.store.lyricBarrageStyle.value(), CantrelBarrageStyle_c());
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 2);
    // written back as the defaults
    QCOMPARE(themeRow(Key::LyricDesktopStyle), JsonHelper::dump(CantrelDesktopStyle_c().toJson()));
    QCOMPARE(themeRow(Key::LyricBarrageStyle), JsonHelper::dump(CantrelBarrageStyle_c().toJson()));
}

void ThemeStoreTest::styleRowsHeldToTheLimits()
{
    // rows written by hand: far outside what the pages let a user choose
    CantrelDesktopStyle_c desktop;
    // The fields are assigned directly, not through their setters, so that the stored row really
    // carries values out of range.
    desktop.lyricNum = 100000000;
    desktop.fontSize = 1e6;
    desktop.hWidth = -3;
    putThemeRow(Key::LyricDesktopStyle, JsonHelper::dump(desktop.toJson()));
    CantrelScrollStyle_c scroll;
    scroll.itemLinePadding = 1e9;
    putThemeRow(Key::LyricScrollStyle, JsonHelper::dump(scroll.toJson()));
    ThemeRig r;
    r.load();
    // Values are pulled to the nearest limit and not reset to the default: 100000000 lines become
    // 7, a size of 1e6 becomes 120, a width of -3 is raised to 0.1 and a padding of 1e9 becomes
    // 500.
    QCOMPARE(r.store.lyricDesktopStyle->lyricNum, 7);
    QCOMPARE(r.store.lyricDesktopStyle->fontSize, 120.0);
    QCOMPARE(r.store.lyricDesktopStyle->hWidth, 0.1);
    QCOMPARE(r.store.lyricScrollStyle->itemLinePadding, 500.0);
    // the lyric process gets the held values, and the row is written back so
    CantrelDesktopStyle_c held = desktop;
    held.lyricNum = 7;
    held.fontSize = 120;
    held.hWidth = 0.1;
    QCOMPARE(themeRow(Key::LyricDesktopStyle), JsonHelper::dump(held.toJson()));
    QCOMPARE(JsonHelper::dump(r.store.getBarrageInitData()["lyricDesktopStyle"]), JsonHelper::dump(held.toJson()));
}

void ThemeStoreTest::startMap()
{
    ThemeRig r;
    r.load();
    const Json map = r.store.getBarrageInitData();
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The order counts in this comparison. It is not alphabetical, since lyricBarrageStyle would
    // then come first, so the map has to keep the order in which its keys were added.
    QCOMPARE(keys, (QStringList{"lyricOverlayType", "lyricBarrageStyle", "lyricStatuBarStyle", "lyricDesktopStyle"}));
    QCOMPARE(JsonHelper::dump(map["lyricOverlayType"]), JsonHelper::dump(Json(1)));
    QCOMPARE(JsonHelper::dump(map["lyricBarrageStyle"]), JsonHelper::dump(CantrelBarrageStyle_c().toJson()));
    QCOMPARE(JsonHelper::dump(map["lyricStatuBarStyle"]), JsonHelper::dump(CantrelStatuBarStyle_c().toJson()));
    QCOMPARE(JsonHelper::dump(map["lyricDesktopStyle"]), JsonHelper::dump(CantrelDesktopStyle_c().toJson()));
}

// Two stores in one program stand for the two processes, and the start map is handed from one to
// the other directly. The first half passes good values, the second half values to be refused.
void ThemeStoreTest::applyStartMap()
{
    ThemeRig main;
    main.load();
    CantrelBarrageStyle_c barrage;
    barrage.setOffsetTime(-2.5);
    main.store.setLyricBarrageStyle(barrage);
    main.store.setLyricOverlayType(CantrelOverlayType_e::statuBar);

    ThemeRig lyric(false);
    lyric.load();
    QSignalSpy lanes(&lyric.store, &ThemeStore::lyricStylesInitialized);
    Json map = main.store.getBarrageInitData();
    map.erase("lyricDesktopStyle");
    CantrelDesktopStyle_c lyricDesktop;
    // A size set beforehand makes "unchanged" visible: if the missing key reset the style to its
    // default, the comparison below would fail.
    lyricDesktop.setFontSize(80);
    lyric.store.setLyricDesktopStyle(lyricDesktop, false);
    lyric.store.barrageInitDo(map);
    QCOMPARE(lanes.count(), 1);
    QCOMPARE(lyric.store.lyricOverlayType, CantrelOverlayType_e::statuBar);
    QCOMPARE(lyric.store.lyricBarrageStyle->offsetTime, -2.5);
    QCOMPARE(lyric.store.lyricDesktopStyle.value(), lyricDesktop); // missing: unchanged
    QVERIFY(lyric.overlay.sent.isEmpty());

    // a kind outside 1 to 4, a null style and an unreadable style change nothing
    LogCapture log;
    Json bad = Json::object();
    bad["lyricOverlayType"] = 7;
    bad["lyricBarrageStyle"] = nullptr;
    bad["lyricStatuBarStyle"] = Json::parse(R"({"fontSize": "big"})");
    lyric.store.barrageInitDo(bad);
    QCOMPARE(lyric.store.lyricOverlayType, CantrelOverlayType_e::statuBar);
    QCOMPARE(lyric.store.lyricBarrageStyle->offsetTime, -2.5);
    // Equal to the default because the first map carried the main store's untouched style, and the
    // unreadable one was then dropped.
    QCOMPARE(lyric.store.lyricStatuBarStyle.value(), CantrelStatuBarStyle_c());
    // One entry, not three: the unknown kind and the null style are skipped without a log line of
    // this sort, and just the text in place of a font size is reported.
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 1);
    // The signal comes once for each barrageInitDo() call, even when the map brought nothing
    // usable, so a listener can rely on it to know that the start map was handled.
    QCOMPARE(lanes.count(), 2);
}

void ThemeStoreTest::backgroundPictures()
{
    ThemeRig r;
    r.load();
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    // The picture is assigned straight to the field, which saves nothing; the save call after it
    // writes the row and triggers the one rebuild.
    r.store.lightBackgroundImg.img = MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(QStringLiteral("/tmp/a.png")));
    r.store.saveLightBackgroundImg();
    QCOMPARE(rebuilds.count(), 1);
    QVERIFY(themeRow(Key::LightBackgroundImg));
    ThemeRig next;
    next.load();
    QVERIFY(next.store.lightBackgroundImg.img);
    QCOMPARE(next.store.lightBackgroundImg.img->src, QStringLiteral("/tmp/a.png"));
    // both empty: the row goes rather than holding two nulls
    next.store.lightBackgroundImg = {};
    next.store.saveLightBackgroundImg();
    QVERIFY(!themeRow(Key::LightBackgroundImg));
}

// The include after this line is needed because a Q_OBJECT class is declared in a .cpp file: its
// generated code must be compiled in the same unit, after the class.
WVN_TEST_MAIN(ThemeStoreTest)
#include "theme_store_test.moc"
