// test-label: plugins
#include "database/manager/database.h"
#include "database/sql/plugin.h"
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/plugins.h"
#include "quillon/util/url.h"
#include "store/plugins/plugins_store.h"
#include "support/failing_vfs.h"
#include "support/memory_settings_rows.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/sheet_answers.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds one catalogue entry with neither an installed flag nor app version limits. The same shape
// serves as a service answer and, through PluginEntityDB::fromCreate, as a stored row.
Json descriptor(qint64 tag, qint64 version, const char *name = "x")
{
    return Json{{"tag", tag}, {"name", name}, {"info", "i"}, {"depict", "d"}, {"version", version}};
}

// Keeps order and duplicates, so comparing the result also catches a wrong sequence or a tag
// listed twice.
QList<qint64> tagsOf(const QList<MyPluginItem_c> &items)
{
    QList<qint64> out;
    for (const auto &i : items)
        out << i.tag;
    return out;
}

} // namespace

// The plug-in store against the fake service and a real database.
class PluginsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Installing it refuses nothing by itself: writes fail only between setFailing(true) and
        // setFailing(false) in unwrittenRowIsToldAndUndone.
        FailingVfs::install(); // a test makes the disk refuse writes
        QVERIFY(wait(WvnDataBase::initDataBase()));
    }
    void init();
    void cleanup();
    void catalogueMerge_data();
    void catalogueMerge();
    void installUpdateRemove();
    void versionRangeAlert_data();
    void versionRangeAlert();
    void loadOrderAwaitsEachStartHook();
    void unwrittenRowIsToldAndUndone();
    void screenMaskConfig();

private:
    // Both doubles live for one test row: init makes them anew and cleanup drops them, so no
    // scripted reply, recorded request or setting reaches the next row.
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<MemorySettingsRows> m_rows;
};

// Runs before each data row as well as each plain test. The prefix has to point at the new fake
// service before a store sends a request, because each FakeService supplies its own.
void PluginsStoreTest::init()
{
    m_http = std::make_unique<FakeService>();
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    m_rows = std::make_unique<MemorySettingsRows>();
}

void PluginsStoreTest::cleanup()
{
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    // The database is opened once for the whole class, so plug-in rows would leak into the next
    // test. Pending writes are settled first; one landing after the clear would leave a row
    // behind.
    settleDatabase();
    QVERIFY(wait(WvnDataBase::plugins().clear()));
    m_rows.reset();
    m_http.reset();
}

void PluginsStoreTest::catalogueMerge_data()
{
    QTest::addColumn<int>("mode"); // 0 down, 1 answer
    QTest::addColumn<QList<qint64>>("answer");
    QTest::addColumn<QList<qint64>>("expected");
    // The supported order, which is not numeric. All three cases must end in exactly this list,
    // whatever the service sends and in whatever order.
    const QList<qint64> builtin{1, 7, 10, 2, 3, 8, 6, 5, 9};
    QTest::newRow("service down: the built-ins in supported order") << 0 << QList<qint64>{} << builtin;
    QTest::newRow("8 descriptors are completed in supported order, tag 4 and duplicates dropped")
        << 1 << QList<qint64>{9, 4, 1, 1, 2, 3, 5, 6} << builtin;
    // a full answer is merged too: no tag twice, and no installed plug-in left without its row
    QTest::newRow("9 or more are merged the same way")
        << 1 << QList<qint64>{4, 9, 9, 1, 2, 3, 5, 6, 7} << builtin;
}

// In the first answer, 9 4 1 1 2 3 5 6, dropping tag 4 and the second 1 leaves six tags, and the
// built-ins supply 7, 10 and 8. In the second, seven tags remain and the built-ins supply 10 and
// 8.
void PluginsStoreTest::catalogueMerge()
{
    QFETCH(int, mode);
    QFETCH(QList<qint64>, answer);
    QFETCH(QList<qint64>, expected);
    if (mode == 0) {
        // Points away from the fake service to a port where no server is expected, so the request
        // fails. There is nothing to restore here, since cleanup resets the prefix and init sets
        // it again.
        MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
    } else {
        Json list = Json::array();
        for (qint64 t : answer)
            list.push_back(descriptor(t, 5, "svc"));
        // The name "svc" marks what came from the service, so the checks below can tell it from a
        // built-in descriptor.
        m_http->on("/api/plugins/get/pluginList", FakeReply::envelope(2000, list));
    }
    PluginsStore store;
    QVERIFY(wait(store.getPluginList({})).value().isEmpty());
    QCOMPARE(m_http->requests().size(), 0); // an empty tag list asks nothing
    const QList<MyPluginItem_c> got = wait(store.getSupportPluginList());
    QCOMPARE(tagsOf(got), expected);
    if (mode == 1) {
        const FakeRequest r = m_http->requestsTo("/api/plugins/get/pluginList").first();
        // The request carries the app version and then one tag parameter for each supported
        // plug-in, in supported order. Tag 4 is not asked for, yet both answers contain it.
        QCOMPARE(r.target.section(u'?', 1), QStringLiteral("appVersion=1700&tag=1&tag=7&tag=10&tag=2&tag=3&tag=8&tag=6&tag=5&tag=9"));
        // what the answer lacked is the built-in descriptor with its own texts; what it held, its own
        QCOMPARE(got[2].name, QStringLiteral("百度云盘"));
        // Index 0 is tag 1, which both answers hold; index 2 above is tag 10, which neither does.
        QCOMPARE(got[0].name, QStringLiteral("svc"));
    } else {
        // Index 7 in the supported order is tag 5.
        QCOMPARE(got[7].name, QStringLiteral("自动任务"));
        QCOMPARE(got[7].getVersionString(), QStringLiteral("0.0.1"));
    }
}

void PluginsStoreTest::installUpdateRemove()
{
    ScriptedPopup popup;
    SheetAnswers sheets;
    // Only tag 1 is answered, at version 2. It leads the supported order, so first() below is this
    // descriptor and the other offers are built-ins.
    m_http->on("/api/plugins/get/pluginList", FakeReply::envelope(2000, Json::array({descriptor(1, 2, "Bilibili")})));
    PluginsStore store;
    const QList<MyPluginItem_c> offered = wait(store.getSupportPluginList());
    const MyPluginItem_c bili = offered.first();
    QCOMPARE(pluginButton(bili, store.installed(1)), PluginButton_e::Install);

    wait(store.install(bili));
    QVERIFY(store.enableBili());
    QCOMPARE(sheets.titles, QStringList{QStringLiteral("Bilibili")}); // the notice, once
    // The store's write may still be pending when install returns, so the database is settled
    // before the row is read back.
    settleDatabase();
    auto rows = wait(WvnDataBase::plugins().gets({1}));
    QVERIFY(rows && rows->first());
    // The descriptor sent by the service had no such flag; installing adds it to the stored JSON.
    QVERIFY(JsonHelper::parse(*rows->first()->info.data)["isInstalled"] == Json(true));

    // a newer descriptor updates without the hook: no second notice, the row replaced
    MyPluginItem_c newer = bili;
    // The button depends on the offered version against the installed one: 3 over 2 gives Update,
    // and once 3 is installed the old offer of 2 gives Remove.
    newer.version = 3;
    QCOMPARE(pluginButton(newer, store.installed(1)), PluginButton_e::Update);
    wait(store.install(newer));
    QCOMPARE(sheets.titles.size(), 1);
    QCOMPARE(store.installed(1)->version, 3);
    // an older offer then shows remove
    QCOMPARE(pluginButton(bili, store.installed(1)), PluginButton_e::Remove);
    settleDatabase();
    rows = wait(WvnDataBase::plugins().gets({1}));
    QVERIFY(JsonHelper::parse(*rows->first()->info.data)["version"] == Json(3));

    // the task plug-in works at once: no restart to ask for; the music animation makes its controller
    wait(store.install(*store.autoSwitchInitByTag(5)));
    QVERIFY(store.enableScript());
    QVERIFY(popup.shown().isEmpty());
    wait(store.install(*store.autoSwitchInitByTag(8)));
    QVERIFY(store.enableAudioWave());
    QVERIFY(store.audioWaveController());

    bool cleared = false;
    // Set just before the removal, so the flag can only come from removing tag 8, which must drop
    // the controller and ask for the cache to be cleared.
    store.ports.clearAudioWaveCache = [&cleared] { cleared = true; };
    wait(store.remove(*store.installed(8)));
    QVERIFY(!store.enableAudioWave());
    QVERIFY(!store.audioWaveController());
    QVERIFY(cleared);
    wait(store.remove(*store.installed(1)));
    QVERIFY(!store.enableBili());
    MyPluginItem_c none;
    wait(store.remove(none)); // tag -1: nothing
    settleDatabase();
    rows = wait(WvnDataBase::plugins().gets({1, 5, 8}));
    // gets answers one slot per requested tag, in request order, and a tag without a row gives an
    // empty slot. Tags 1 and 8 are gone while 5, never removed, keeps its row.
    QVERIFY(!rows->at(0) && rows->at(1) && !rows->at(2));
}

void PluginsStoreTest::versionRangeAlert_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<QString>("alert"); // empty: installs
    QTest::newRow("1700 at both ends installs") << qint64(1700) << qint64(1700) << QString();
    QTest::newRow("upper bound 0 means none") << qint64(-1) << qint64(0) << QString();
    QTest::newRow("too new for this app")
        << qint64(1701) << qint64(-1) << QStringLiteral("* 当前App版本：1700\n* 可用该插件的App版本：1701 - 不限\n");
    QTest::newRow("too old for this app")
        << qint64(-5) << qint64(1699) << QStringLiteral("* 当前App版本：1700\n* 可用该插件的App版本：不限 - 1699\n");
}

// Both limits are inclusive and the app counts as 1700: a minimum of 1701 or a maximum of 1699
// blocks the install. Negative limits and a maximum of 0 leave that side open, and the alert
// prints an open side as 不限.
void PluginsStoreTest::versionRangeAlert()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(QString, alert);
    SheetAnswers sheets;
    PluginsStore store;
    MyPluginItem_c item = *store.autoSwitchInitByTag(9);
    item.minLimitAppVersion = min;
    item.maxLimitAppVersion = max;
    wait(store.install(item));
    // A blocked install must leave the flag off as well as show the sheet; a permitted one turns
    // it on and shows none.
    QCOMPARE(store.enableTavrinClock(), alert.isEmpty());
    QCOMPARE(sheets.contents, alert.isEmpty() ? QStringList{} : QStringList{alert});
    if (!alert.isEmpty())
        QCOMPARE(sheets.titles, QStringList{QStringLiteral("该插件和当前app版本不兼容")});
}

void PluginsStoreTest::loadOrderAwaitsEachStartHook()
{
    // rows of 9, 4, 2, 1, a broken 7 and one without "isInstalled"
    QList<PluginEntityDB> rows;
    // Written in an order unlike the supported one, so the sequence checked below cannot come from
    // the row order.
    for (qint64 tag : {9, 4, 2, 1})
        rows << PluginEntityDB::fromCreate(descriptor(tag, 1), tag);
    PluginEntityDB broken = PluginEntityDB::fromCreate(Json::object(), 7);
    // The text is replaced after creation because fromCreate takes parsed JSON and could not be
    // handed malformed text.
    broken.info.data = QStringLiteral("{not json");
    rows << broken;
    Json noFlag = descriptor(3, 1);
    rows << PluginEntityDB::fromCreate(noFlag, 3);
    QVERIFY(wait(WvnDataBase::plugins().sets(rows)));

    LogCapture log;
    PluginsStore store;
    QList<qint64> order;
    QList<bool> loadedWhenOn;
    // Connected before initDo so that no change is missed. The signal may come repeatedly, so a
    // tag is noted only the first time its flag is seen on, along with whether the store already
    // called itself loaded.
    connect(&store, &PluginsStore::flagsChanged, &store, [&] {
        for (qint64 t : {1, 2, 3, 4, 7, 9})
            if (store.flag(t) && !order.contains(t)) {
                order << t;
                loadedWhenOn << store.isLoaded();
            }
    });
    wait(store.initDo());
    QCOMPARE(order, (QList<qint64>{1, 2, 3, 9})); // supported order; tag 4 never read, 7 unreadable
    // isLoaded must stay false until the last flag is on; a true here would mean the store
    // reported ready while plug-ins were still starting.
    QCOMPARE(loadedWhenOn, (QList<bool>{false, false, false, false}));
    QVERIFY(store.isLoaded());
    // The stored descriptor carried no flag, so having a readable row is enough to count as
    // installed.
    QVERIFY(store.installed(3)->isInstalled);
    QVERIFY(!store.enableScreenMask() && !store.enableAliDrive());
    QCOMPARE(log.records.size(), 1); // "json解析错误" for the broken row, which stays
    settleDatabase();
    QVERIFY(wait(WvnDataBase::plugins().gets({7}))->first());
}

void PluginsStoreTest::unwrittenRowIsToldAndUndone()
{
    // a full disk: a plug-in whose row is not written would be gone at the next start, so
    // it is not installed now, and one whose row stays is not removed; each is told
    ScriptedPopup popup;
    PluginsStore store;
    const MyPluginItem_c clock = *store.autoSwitchInitByTag(9);
    // Each store call is awaited inside the failing window, so its write is attempted while the
    // disk refuses it.
    FailingVfs::setFailing(true);
    wait(store.install(clock));
    FailingVfs::setFailing(false);
    QVERIFY(!store.hasInstall(9));
    QVERIFY(!store.enableTavrinClock());
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("『拟物时钟』安装失败：无法保存")});

    wait(store.install(clock));
    QVERIFY(store.enableTavrinClock());
    MyPluginItem_c newer = clock;
    newer.version = 7;
    FailingVfs::setFailing(true);
    wait(store.install(newer)); // an update not written keeps the installed descriptor
    wait(store.remove(*store.installed(9)));
    FailingVfs::setFailing(false);
    QCOMPARE(store.installed(9)->version, clock.version);
    QVERIFY(store.enableTavrinClock());
    // The first toast was checked above, so mid(1) leaves the failed update and the failed
    // removal, in call order. A failed update is worded like a failed install.
    QCOMPARE(popup.toasts().mid(1), (QStringList{QStringLiteral("『拟物时钟』安装失败：无法保存"),
                                                  QStringLiteral("『拟物时钟』移除失败：无法保存")}));
    // what the next start reads agrees
    PluginsStore next;
    // A second store on the same database knows only what was written, so this shows that the rows
    // match what the first store kept in memory.
    wait(next.initDo());
    QVERIFY(next.hasInstall(9));
    QCOMPARE(next.installed(9)->version, clock.version);
}

void PluginsStoreTest::screenMaskConfig()
{
    PluginsStore store;
    Json sent;
    int sends = 0;
    store.ports.overlay = [&](qint64 cmd, Json content) {
        QCOMPARE(cmd, qint64(1200));
        sent = content;
        ++sends;
    };
    m_rows->rows[WvnSettingKey::ScreenMaskConfig] = QStringLiteral("{}");
    // Opacity is held to 0 .. 0.7: 5 is sent as 0.7, and -1 below is stored as 0.0. The fields
    // missing from the empty object are filled in before the change is applied.
    wait(store.setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.setOpacity(5); }));
    QCOMPARE(JsonHelper::dump(sent), QStringLiteral(R"({"enable":false,"color":"#ff000000","opacity":0.7})"));
    wait(store.setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.setOpacity(-1); }));
    wait(store.setScreenMaskConfig([](ScreenMaskConfig_c &) {})); // equal values still send and write
    QCOMPARE(sends, 3);
    // The whole text is compared, so key order and the spelling 0.0 are part of what is checked.
    QCOMPARE(m_rows->rows.value(WvnSettingKey::ScreenMaskConfig), QStringLiteral(R"({"enable":false,"color":"#ff000000","opacity":0.0})"));

    // a damaged row gives the defaults and one log item
    LogCapture log;
    QCOMPARE(ScreenMaskConfig_c::fromJsonStr(QStringLiteral(R"({"opacity":"x"})")), ScreenMaskConfig_c());
    QCOMPARE(log.records.size(), 1);
    const ScreenMaskConfig_c red = ScreenMaskConfig_c::fromJson(Json::parse(R"({"enable":true,"color":"#80ff0000"})"));
    // The JSON names no opacity, and the result is 0.5.
    QVERIFY(red.enable && !red.isDefaultColor() && red.opacity == 0.5);

    // the clock's picture flag: only "true" turns it on
    m_rows->rows[WvnSettingKey::TavrinClockShowIcon] = QStringLiteral("false");
    wait(store.initTavrinClockConfig());
    QVERIFY(!store.tavrinClockShowIcon());
    m_rows->rows[WvnSettingKey::TavrinClockShowIcon] = QStringLiteral("true");
    wait(store.initTavrinClockConfig());
    QVERIFY(store.tavrinClockShowIcon());
    // Passing no value while the flag is on stores "false".
    wait(store.setTavrinClockShowIcon(std::nullopt));
    QCOMPARE(m_rows->rows.value(WvnSettingKey::TavrinClockShowIcon), QStringLiteral("false"));
}

WVN_TEST_MAIN(PluginsStoreTest)
#include "plugins_store_test.moc"
