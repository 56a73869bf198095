// test-label: settings
#include "database/db_test_util.h"
#include "database/manager/settings_rows_port.h"
#include "database/sql/singletion.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/shell/setting_store.h"
#include "support/memory_settings_rows.h"
#include "support/setting_doubles.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

namespace Key = WvnSettingKey;

// A QVERIFY in a helper returns from the helper alone, so a failed write marks the test as failed
// but the caller's next lines still run.
void putRow(qint64 key, const QString &value)
{
    QVERIFY(wait(WvnDataBase::setSingle(value, key)));
}

// The row as stored: none for no row; a row without value gives an empty optional inside.
std::optional<std::optional<QString>> row(qint64 key)
{
    // The two levels keep "no row" apart from "a row without value". A read that fails also ends
    // as the outer nullopt, so a check such as !row(key) can't tell it from a missing row.
    const auto rows = wait(DbSettingsRowsPort::instance().readRows({key}));
    if (!rows || rows->isEmpty() || !rows->first().exists)
        return std::nullopt;
    return rows->first().value;
}

// Gives the ids in the order findAll returns them. The caller compares whole lists, so both a
// stray row and a different order fail there.
QList<qint64> storedKeys()
{
    QList<qint64> keys;
    const auto rows = wait(WvnDataBase::singletion().findAll());
    for (const auto &r : *rows)
        keys << r.id;
    return keys;
}

// A store with its neighbours replaced by doubles.
struct Rig {
    // Doubles record what the store asks of its surroundings, so a test reads requests, indexes or
    // moves afterwards instead of touching the real window or power settings.
    SettingStore store;
    RecordingKeepAwake keepAwake;
    RecordingWindow window;
    FakeMusicWarp musicWarp;
    ScriptedAgreement agreement;
    FakeDisplays displays;
    Rig()
    {
        // Attached in the constructor because load() already uses some of them: a stored wakelock
        // or music warp index reaches its double while loading.
        store.keepAwake = &keepAwake;
        store.window = &window;
        store.musicWarp = &musicWarp;
        store.agreement = &agreement;
        store.setDisplayGeometry(&displays);
    }
    // Kept apart from the constructor so that a test can set up its doubles first, such as the
    // column form or a refusing keepAwake.
    void load() { wait(store.initDo()); }
};

} // namespace

// Qt Test runs initTestCase once, then init before each test function and again before each data
// row, and cleanupTestCase at the end. A slot ending in _data feeds the rows to the slot of the
// same name without the suffix.
class SettingStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void freshDatabase();
    void versionRows();
    void onlyAvailRule_data();
    void onlyAvailRule();
    void codeRows_data();
    void codeRows();
    void musicWarpIndexByLayout_data();
    void musicWarpIndexByLayout();
    void failedReadIsNoFirstStart();
    void agreement();
    void setters();
    void immersion();
    void wakelock();
    void windowPosition_data();
    void windowPosition();
    void windowPlacementOnDisplayUnderCursor();
};

void SettingStoreTest::initTestCase()
{
    // The database is opened once for the whole class; between tests it is only emptied.
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void SettingStoreTest::init()
{
    // Data rows get an empty table too, so a row stored for one case can't change the load of the
    // next. Tests that need a later start put the marker row in themselves.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    // a test's rows in memory uninstall themselves when they go
    ISettingsRowsPort::install(&DbSettingsRowsPort::instance());
}

void SettingStoreTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void SettingStoreTest::freshDatabase()
{
    // Has to exist before the load, since the log lines checked further down are written during
    // it.
    LogCapture log;
    Rig r;
    SettingStore &s = r.store;
    // Both spies are connected before the load: it must tell its listeners once, however many
    // fields it fills, and ask for no rebuild.
    QSignalSpy notices(&s, &MyStore::changed);
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    r.load();
    QVERIFY(s.isLoaded());
    QCOMPARE(notices.count(), 1);
    QCOMPARE(rebuilds.count(), 0);

    QVERIFY(s.isFirstStartApp);
    // With no version row the last started version reads as the running one, 1700, so a fresh
    // install doesn't look like an upgrade.
    QCOMPARE(s.lastStartAppVersion, 1700);
    // the marker is a row without value; the version row holds this version
    QCOMPARE(row(Key::FirstStartApp), std::optional<std::optional<QString>>(std::optional<QString>()));
    QCOMPARE(row(Key::LastStartAppVersion), std::optional<std::optional<QString>>(QStringLiteral("1700")));
    // Nothing beyond these two rows may be written on a first start: defaults stay in the fields
    // and are not stored.
    QCOMPARE(storedKeys(), (QList<qint64>{Key::FirstStartApp, Key::LastStartAppVersion}));

    // Defaults with no row behind them. The ignored version starts at the running version and the
    // ignored notice at -1, below which setIgnoreNotice writes nothing.
    QCOMPARE(s.ignoreVersion, 1700);
    QCOMPARE(s.ignoreNoticeId, -1);
    QCOMPARE(s.animatedLevel, MyAnimatedLevel_e::Height);
    QCOMPARE(s.immersionModel, MyImmersionModel_e::OnlyHide);
    QCOMPARE(s.isShowIconInSongs, true);
    QCOMPARE(s.isShowListMask, false);
    QCOMPARE(s.listLayoutType, MyListLayoutType_e::Auto);
    QCOMPARE(s.enable_icon_wave, false);
    QCOMPARE(s.enable_icon_rotate, true);
    QCOMPARE(s.autoStartPlay, false);
    QCOMPARE(s.startPageNameOrHome(), QStringLiteral("/home/music"));
    QCOMPARE(s.isWakelock, false);
    QCOMPARE(s.musicWarpBackgroundType, MusicWarpBackgroundType_e::GradientColor);
    QCOMPARE(s.musicWarpMiniLyricShowType, MusicWarpMiniLyricShowType_e::Show);
    QCOMPARE(s.offlineInitApp, false);
    // Without a wakelock or index row the load leaves both neighbours alone, rather than sending
    // them the defaults.
    QVERIFY(r.keepAwake.requests.isEmpty());
    QVERIFY(r.musicWarp.indexes.isEmpty());
    QCOMPARE(log.count(MyLogLevel::INFO, QStringLiteral("Init - SettingStore")), 1);
    QVERIFY(log.containsText(QStringLiteral("nowAppVersion 1700")));

    // the second start finds the marker, keeps it and its use count goes on
    Rig again;
    // Loads from the rows the first store left behind; nothing is cleared between the two.
    again.load();
    QVERIFY(!again.store.isFirstStartApp);
    QVERIFY(row(Key::FirstStartApp));
}

void SettingStoreTest::versionRows()
{
    putRow(Key::FirstStartApp, QString());
    putRow(Key::LastStartAppVersion, QStringLiteral("1600"));
    putRow(Key::IgnoreVersion, QStringLiteral("1800"));
    putRow(Key::IgnoreNoticeId, QStringLiteral("x"));
    Rig r;
    r.load();
    // The field keeps the version read, 1600, while the row already holds 1700. Code running after
    // the load can still see the upgrade, but the next start can't.
    QCOMPARE(r.store.lastStartAppVersion, 1600);
    QCOMPARE(row(Key::LastStartAppVersion), std::optional<std::optional<QString>>(QStringLiteral("1700")));
    QCOMPARE(r.store.ignoreVersion, 1800);
    // Text that is no number counts as no value, so "x" gives the default -1.
    QCOMPARE(r.store.ignoreNoticeId, -1);

    // the ignored version and notice only go up
    r.store.setIgnoreVersion(1750);
    // 1750 is below the 1800 in force and -5 is below -1, so neither call may reach the table.
    r.store.setIgnoreNotice(-5);
    QCOMPARE(row(Key::IgnoreVersion), std::optional<std::optional<QString>>(QStringLiteral("1800")));
    // Accepts a missing row or the untouched "x"; what it rules out is a stored "-5".
    QVERIFY(!row(Key::IgnoreNoticeId) || *row(Key::IgnoreNoticeId) == QStringLiteral("x"));
    // 7 is above -1, so this one is written and replaces the unreadable text.
    r.store.setIgnoreNotice(7);
    QCOMPARE(row(Key::IgnoreNoticeId), std::optional<std::optional<QString>>(QStringLiteral("7")));

    putRow(Key::LastStartAppVersion, QStringLiteral("not a number"));
    Rig bad;
    bad.load();
    // An unreadable version is treated like a missing one and gives the running version.
    QCOMPARE(bad.store.lastStartAppVersion, 1700);
}

void SettingStoreTest::onlyAvailRule_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("rewritten"); // the setter ran and wrote the row
    // A value equal to the field's default is skipped. One that differs goes through the setter,
    // which writes the same text back, hence expected and rewritten differ between these rows.
    QTest::newRow("false on a default-false field") << qint64(Key::AutoStartPlay) << "false" << "autoStartPlay" << false << false;
    QTest::newRow("true on a default-false field") << qint64(Key::AutoStartPlay) << "true" << "autoStartPlay" << true << true;
    QTest::newRow("true on a default-true field") << qint64(Key::EnableIconRotate) << "true" << "enable_icon_rotate" << true << false;
    QTest::newRow("false on a default-true field") << qint64(Key::EnableIconRotate) << "false" << "enable_icon_rotate" << false << true;
    // The comparison is exact: "TRUE" is not "true", so the field stays false and nothing is
    // written.
    QTest::newRow("other text") << qint64(Key::ShowSquareIcon) << "TRUE" << "showSquareIcon" << false << false;
    QTest::newRow("base field") << qint64(Key::ShowIconInSongs) << "false" << "isShowIconInSongs" << false << true;
    // The exception to the write rule: the field becomes true, yet its row is not written again.
    QTest::newRow("scroll to playing") << qint64(Key::AutoScrollToCurrentPlaySong) << "true" << "autoScrollToCurrentPlaySong" << true << false;
}

void SettingStoreTest::onlyAvailRule()
{
    QFETCH(qint64, key);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(bool, expected);
    QFETCH(bool, rewritten);
    // rows in memory, so that the writes can be counted
    MemorySettingsRows rows;
    // The marker makes this a later start. The rows must be filled before the load, which then
    // works on them instead of the database.
    rows.rows.insert(Key::FirstStartApp, QString());
    rows.rows.insert(key, stored);
    Rig r;
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    r.load();
    // Read by name through Qt's property system. An unknown name gives an invalid value that
    // converts to false, so the names in the table have to match the store's properties exactly.
    QCOMPARE(r.store.property(field.toLatin1()).toBool(), expected);
    QCOMPARE(rebuilds.count(), 0); // the load rebuilds nothing
    // Only writes to the tested key count, because the load also writes rows of its own, such as
    // the version. Each match adds true, that is 1.
    int writes = 0;
    for (const auto &w : rows.writes)
        writes += w.first == key;
    QCOMPARE(writes, rewritten ? 1 : 0);
    // Whether or not the setter ran, the stored text must come out unchanged.
    QCOMPARE(rows.rows.value(key), stored);
}

void SettingStoreTest::codeRows_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("expected");
    // Stored codes are checked against the known values, not rounded to the nearest: 25 gives 40
    // although 20 is closer. The other unknown codes also fall back to one fixed value: immersion
    // 4 to 3, layout 2 to 1, mini lyric 5 to 1, background 0 to 2.
    QTest::newRow("animation 25 is no level") << qint64(Key::AnimatedLevel) << "25" << "animatedLevel" << 40;
    QTest::newRow("animation 20") << qint64(Key::AnimatedLevel) << "20" << "animatedLevel" << 20;
    QTest::newRow("immersion 1") << qint64(Key::ImmersionModel) << "1" << "immersionModel" << 1;
    QTest::newRow("immersion 4") << qint64(Key::ImmersionModel) << "4" << "immersionModel" << 3;
    QTest::newRow("layout 10") << qint64(Key::ListLayoutType) << "10" << "listLayoutType" << 10;
    QTest::newRow("layout 2") << qint64(Key::ListLayoutType) << "2" << "listLayoutType" << 1;
    QTest::newRow("mini lyric 4") << qint64(Key::MusicWarpMiniLyricShowType) << "4" << "musicWarpMiniLyricShowType" << 4;
    QTest::newRow("mini lyric 5") << qint64(Key::MusicWarpMiniLyricShowType) << "5" << "musicWarpMiniLyricShowType" << 1;
    QTest::newRow("background 3") << qint64(Key::MusicWarpBackgroundType) << "3" << "musicWarpBackgroundType" << 3;
    QTest::newRow("background 0") << qint64(Key::MusicWarpBackgroundType) << "0" << "musicWarpBackgroundType" << 2;
}

void SettingStoreTest::codeRows()
{
    QFETCH(qint64, key);
    QFETCH(QString, stored);
    QFETCH(QString, property);
    QFETCH(int, expected);
    putRow(Key::FirstStartApp, QString());
    putRow(key, stored);
    Rig r;
    r.load();
    QCOMPARE(r.store.property(property.toLatin1()).toInt(), expected);
    // the weather background waits for the weather choice
    QCOMPARE(r.musicWarp.weatherLoads, key == Key::MusicWarpBackgroundType && stored == u"3" ? 1 : 0);
    // the immersion model is only assigned: the start hook applies it to the window
    QVERIFY(r.window.fullScreens.isEmpty());
}

void SettingStoreTest::musicWarpIndexByLayout_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("column");
    QTest::addColumn<QList<int>>("applied");
    // Index 3 is accepted in the column form only, while 0 and 2 also pass in the row form. An
    // empty list means the index was dropped, not replaced by another.
    QTest::newRow("3 in the column form") << "3" << true << QList<int>{3};
    QTest::newRow("3 in the row form") << "3" << false << QList<int>{};
    QTest::newRow("2 in the row form") << "2" << false << QList<int>{2};
    QTest::newRow("0") << "0" << false << QList<int>{0};
    QTest::newRow("-1") << "-1" << true << QList<int>{};
    QTest::newRow("4") << "4" << true << QList<int>{};
    QTest::newRow("text") << "two" << true << QList<int>{};
}

void SettingStoreTest::musicWarpIndexByLayout()
{
    QFETCH(QString, stored);
    QFETCH(bool, column);
    QFETCH(QList<int>, applied);
    putRow(Key::MusicWarpIndex, stored);
    Rig r;
    // Set before the load, because the index is checked against the form at that moment.
    r.musicWarp.column = column;
    r.load();
    QCOMPARE(r.musicWarp.indexes, applied);
}

void SettingStoreTest::failedReadIsNoFirstStart()
{
    MemorySettingsRows rows;
    // A failed read finds no marker either, but must not pass for a fresh install. The store still
    // has to count as loaded, or a start with a broken table would never finish.
    rows.failReads = true;
    Rig r;
    r.load();
    QVERIFY(!r.store.isFirstStartApp);
    QVERIFY(r.store.isLoaded());
    // a memory table sees only rows with values: the marker is one there too
    rows.failReads = false;
    Rig fresh;
    fresh.load();
    // Being a first start here also shows that the failed load before it left no marker in the
    // rows.
    QVERIFY(fresh.store.isFirstStartApp);
    QVERIFY(rows.rows.contains(Key::FirstStartApp));
    Rig second;
    second.load();
    QVERIFY(!second.store.isFirstStartApp);
}

void SettingStoreTest::agreement()
{
    int closes = 0;
    // Counts the close requests instead of ending the test process. The handler holds a reference
    // to a local, so it is taken out again at the end.
    MyGlobalStoreBase::setCloseHandler([&closes] { ++closes; });
    Rig r;
    r.load();
    QVERIFY(r.store.isFirstStartApp);

    wait(r.store.firstStartApp_todo());
    QCOMPARE(closes, 0);
    // Accepting leaves the marker the load wrote, so the next start won't ask again.
    QVERIFY(row(Key::FirstStartApp));
    QCOMPARE(r.agreement.shown.size(), 1);
    const auto &d = r.agreement.shown.first();
    QCOMPARE(d.title, QStringLiteral("用户协议和隐私政策"));
    QCOMPARE(d.confirmText, QStringLiteral("同意并进入"));
    QCOMPARE(d.cancelText, QStringLiteral(" 退出 "));
    QVERIFY(d.text.startsWith(QStringLiteral("• 欢迎您使用塔文！")));
    QVERIFY(d.text.endsWith(QStringLiteral("  • 显示通知: 用于显示音乐等信息的通知\n")));

    // declining: the marker goes, the process ends, and the next start is a first start
    r.agreement.accept = false;
    wait(r.store.firstStartApp_todo());
    QCOMPARE(closes, 1);
    QVERIFY(!row(Key::FirstStartApp));
    Rig next;
    next.load();
    QVERIFY(next.store.isFirstStartApp);
    MyGlobalStoreBase::setCloseHandler({});
}

void SettingStoreTest::setters()
{
    Rig r;
    SettingStore &s = r.store;
    r.load();
    // Connected after the load, so its own notice isn't counted among those of the setters.
    QSignalSpy notices(&s, &MyStore::changed);
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));

    s.setAutoStartPlay();  // toggles
    QCOMPARE(s.autoStartPlay, true);
    QCOMPARE(row(Key::AutoStartPlay), std::optional<std::optional<QString>>(QStringLiteral("true")));
    s.setIsShowListMask(true);
    QCOMPARE(s.isShowListMask, true);
    QCOMPARE(row(Key::ShowListMask), std::optional<std::optional<QString>>(QStringLiteral("true")));
    // Neither the auto start nor the list mask setter may ask for a rebuild.
    QCOMPARE(rebuilds.count(), 0);

    s.setEnable_icon_rotate(false); // rebuilds, no notice of its own
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(row(Key::EnableIconRotate), std::optional<std::optional<QString>>(QStringLiteral("false")));
    s.setUseAnimatedLevel(MyAnimatedLevel_e::Low);
    QCOMPARE(rebuilds.count(), 2);
    QCOMPARE(row(Key::AnimatedLevel), std::optional<std::optional<QString>>(QStringLiteral("20")));
    // Called with false as second argument, it leaves the count at the two rebuilds of the calls
    // above.
    s.setEnableMinuteAudioDuration(true, false);
    QCOMPARE(rebuilds.count(), 2);

    s.setStartPageName(QStringLiteral("/home/user"));
    QCOMPARE(row(Key::StartPageName), std::optional<std::optional<QString>>(QStringLiteral("/home/user")));
    // No page and the home page both mean "no row". The other page is stored before each removal,
    // so that there is a row to remove.
    s.setStartPageName(std::nullopt);
    QVERIFY(!row(Key::StartPageName));
    s.setStartPageName(QStringLiteral("/home/user"));
    s.setStartPageName(QStringLiteral("/home/music"));
    QVERIFY(!row(Key::StartPageName));
    QCOMPARE(s.property("startPageName").toString(), QStringLiteral("/home/music"));

    s.setListLayoutType(MyListLayoutType_e::GridBox);
    // Enum values are stored as their numeric codes, not as names or positions, so changing a code
    // would change the meaning of rows already stored.
    QCOMPARE(row(Key::ListLayoutType), std::optional<std::optional<QString>>(QStringLiteral("20")));
    s.setAutoScrollToCurrentPlaySong();
    QCOMPARE(s.autoScrollToCurrentPlaySong, true);
    wait(s.setMusicWarpBackgroundType(MusicWarpBackgroundType_e::WeatherAuto));
    // Choosing the weather background loads the weather at once, as a stored "3" does during a
    // load.
    QCOMPARE(r.musicWarp.weatherLoads, 1);
    QCOMPARE(row(Key::MusicWarpBackgroundType), std::optional<std::optional<QString>>(QStringLiteral("3")));
    // A lower bound only, since some setters give no notice of their own.
    QVERIFY(notices.count() >= 6);
    QVERIFY(wait(s.requestPermission(MySystemPermission_e::SystemStorage)));
}

void SettingStoreTest::immersion()
{
    Rig r;
    SettingStore &s = r.store;
    r.load();
    // The shift goes from OnlyHide to Enable and back. From Disable, which it never picks in this
    // sequence, it goes to Enable.
    wait(s.shiftImmersionModel());
    QCOMPARE(s.immersionModel, MyImmersionModel_e::Enable);
    QCOMPARE(row(Key::ImmersionModel), std::optional<std::optional<QString>>(QStringLiteral("1")));
    wait(s.shiftImmersionModel());
    QCOMPARE(s.immersionModel, MyImmersionModel_e::OnlyHide);
    wait(s.setImmersionModel(MyImmersionModel_e::Disable, false));
    QCOMPARE(row(Key::ImmersionModel), std::optional<std::optional<QString>>(QStringLiteral("2")));
    // One window call for each of the three changes so far, none from the load: full screen for
    // Enable, and not for OnlyHide or Disable.
    QCOMPARE(r.window.fullScreens, (QList<bool>{true, false, false}));
    wait(s.shiftImmersionModel());
    QCOMPARE(s.immersionModel, MyImmersionModel_e::Enable);
}

void SettingStoreTest::wakelock()
{
    putRow(Key::Wakelock, QStringLiteral("true"));
    {
        Rig r;
        r.load();
        // A single request: restoring the stored lock must not ask the platform twice.
        QCOMPARE(r.keepAwake.requests, QList<bool>{true});
        QCOMPARE(r.store.isWakelock, true);
        QVERIFY(wait(r.store.setWakelock(true)));
        // The false here goes with the lock being off, not with a failed call; the row checked
        // next shows the change was carried out.
        QVERIFY(!wait(r.store.setWakelock(false)));
        QCOMPARE(row(Key::Wakelock), std::optional<std::optional<QString>>(QStringLiteral("false")));
    }
    // a platform that refuses: the field and the row say what is really in force
    putRow(Key::Wakelock, QStringLiteral("true"));
    Rig refused;
    // Has to be set before the load, which makes the request.
    refused.keepAwake.refuse = true;
    refused.load();
    QCOMPARE(refused.store.isWakelock, false);
    QCOMPARE(row(Key::Wakelock), std::optional<std::optional<QString>>(QStringLiteral("false")));
    // a stored "false" asks nothing
    Rig off;
    // Relies on the "false" that the refused store has just written to the row.
    off.load();
    QVERIFY(off.keepAwake.requests.isEmpty());
}

void SettingStoreTest::windowPosition_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPointF>("alignment");
    QTest::addColumn<QPoint>("expected");
    const QRect full(0, 0, 1920, 1040);
    // The two axes differ. Across, the alignment shares out the free width: (1920 - 800) / 2 =
    // 560. Down, it picks a point on the full height for the window's top edge: 1040 / 2 = 520,
    // not 470.
    QTest::newRow("centre") << full << QSize(800, 100) << QPointF(0, 0) << QPoint(560, 520);
    QTest::newRow("top left") << full << QSize(800, 100) << QPointF(-1, -1) << QPoint(0, 0);
    QTest::newRow("right edge") << full << QSize(800, 100) << QPointF(1, -1) << QPoint(1120, 0);
    // the bottom edge keeps the whole window visible
    QTest::newRow("bottom, full width") << full << QSize(1920, 100) << QPointF(0, 1) << QPoint(0, 940);
    QTest::newRow("bottom, no height") << full << QSize(1920, 0) << QPointF(0, 1) << QPoint(0, 1040);
    // Here the limit takes over: 0.75 × 1040 = 780 would push the window out at the bottom, so it
    // stops at 1040 - 600 = 440.
    QTest::newRow("below the middle") << full << QSize(800, 600) << QPointF(0, 0.5) << QPoint(560, 440);
    // With no free space left, the position stays at the area's top left corner instead of going
    // negative.
    QTest::newRow("larger than the area") << full << QSize(2500, 1200) << QPointF(1, 1) << QPoint(0, 0);
    QTest::newRow("alignment beyond 1") << full << QSize(800, 100) << QPointF(3, -7) << QPoint(1120, 0);
    // The area's own origin is added: 1920 + (1280 - 400) / 2 = 2360 across, and 30 down to stay
    // below the panel.
    QTest::newRow("second display with a panel") << QRect(1920, 30, 1280, 994) << QSize(400, 100) << QPointF(0, -1)
                                                 << QPoint(2360, 30);
}

void SettingStoreTest::windowPosition()
{
    QFETCH(QRect, area);
    QFETCH(QSize, window);
    QFETCH(QPointF, alignment);
    QFETCH(QPoint, expected);
    // Builds a full display around the area: it starts at y 0 and ends 36 below the area. A
    // calculation using the full size instead of the area would miss the expected points.
    const WvnDisplay_c display{QRect(area.topLeft() - QPoint(0, area.y()), area.size() + QSize(0, area.y() + 36)), area};
    QCOMPARE(SettingStore::calcWindowPosition(window, alignment, display), expected);
}

void SettingStoreTest::windowPlacementOnDisplayUnderCursor()
{
    Rig r;
    // Each entry holds the full display first and then the area free for windows. The size
    // reported comes from the first, the placement from the second.
    r.displays.all = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                      {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}};
    // Lies in the second display, whose x range starts at 1920.
    r.displays.cursor = QPoint(2000, 500);
    QCOMPARE(r.store.getDisplaySize(), QSize(1280, 1024));
    r.store.setWindosAlignment(QPointF(-1, -1));
    QCOMPARE(r.window.moves, QList<QPoint>{QPoint(1920, 30)});
    // a cursor on no display: the primary one
    r.displays.cursor = QPoint(-50, -50);
    QCOMPARE(r.store.getDisplaySize(), QSize(1920, 1080));
    r.store.setWindosAlignment(QPointF(1, 1));
    // The primary area is 1920 × 1040, so this point fits a window of 800 × 120 in its bottom
    // right corner.
    QCOMPARE(r.window.moves.last(), QPoint(1120, 920));
    // no window yet: nothing moves
    r.window.size.reset();
    r.store.setWindosAlignment(QPointF(0, 0));
    // Still the two moves from above; the call without a window size added none.
    QCOMPARE(r.window.moves.size(), 2);
}

WVN_TEST_MAIN(SettingStoreTest)
#include "setting_store_test.moc"
