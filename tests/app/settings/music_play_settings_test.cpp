// test-label: playback
// test-timeout: 120
// The playback settings page and the audio effect page over the real audio, playlist and
// setting stores, the real database and real libmpv (null audio output): what each row
// shows, what a choice or a switch writes, and what reaches the engine.
#include "app/plugins/audio_effect_page.h"
#include "app/settings/music_play_settings.h"
#include "app/shell/route_table.h"
#include "manager/mpv_engine.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/playback.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "support/file_fixture.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Null when no sheet is open, which the tests use to check that one has closed. They ask again at
// each use instead of keeping the pointer, since a dismissed sheet may be gone.
MySheet *settingsSheet() { return MySheets::get().top(); }

// The three stores the page reads, loaded from the real database, over one real player.
struct SettingsRig {
    // The member order carries the lifetimes: the page is declared last and is destroyed first,
    // while the stores it reads still exist.
    AudioStore audio;
    PlaylistStore playlist;
    SettingStore setting;
    // Stands in for the playlist as the player sees it. The page itself works with the real
    // PlaylistStore above.
    FakePlaylistPort playerPlaylist;
    FakeTaskbarPort taskbar;
    FakePluginPort plugin;
    std::unique_ptr<WvnMusicPlaySettingPage> page;
    // Wires the player's ports, starts the audio store, loads the three stores and only then makes
    // the page, so its first rows already show stored values. Build it after the rows a test wants
    // loaded are in the database.
    SettingsRig()
    {
        audio.player->ports().playlist = &playerPlaylist;
        audio.player->ports().taskbar = &taskbar;
        audio.player->ports().plugin = &plugin;
        audio.onInit();
        // Both stores work on the same player, so a choice made through either one reaches the
        // engine that prop() reads.
        playlist.player = audio.player;
        wait(audio.initDo());
        wait(playlist.initDo());
        wait(setting.initDo());
        // made as its route makes it, from these stores
        AppStores stores;
        // This bundle and the router below end with the constructor while the page lives on. The
        // page may therefore keep the store pointers it finds here, but not the address of the
        // bundle.
        stores.audio = &audio;
        stores.playlist = &playlist;
        stores.setting = &setting;
        MyRoute_c nav;
        nav.setRoutes(settingsRoutes());
        nav.setContext(&stores);
        // Made without a parent, so the unique_ptr is its one owner. A state of another type
        // becomes null in the cast and is caught below.
        page.reset(qobject_cast<WvnMusicPlaySettingPage *>(nav.makeState(QStringLiteral("/setting/musicplay"), nullptr)));
        // A QVERIFY here would just leave the constructor, and the test would go on with a null
        // page; qFatal ends the program instead.
        if (!page)
            qFatal("the playback settings' route makes no page state");
    }
    // Waits for the player to close and the database to settle while the members still exist. The
    // fake ports are declared after the audio store and so are destroyed before it, which makes
    // closing here, ahead of both, necessary.
    ~SettingsRig()
    {
        wait(audio.onClose());
        settleDatabase();
    }
    QString prop(const QString &name)
    {
        return audio.player->mkPlayer()->propertyString(name).value_or(QStringLiteral("<none>"));
    }
    // The page keeps two lists: true picks the one for the engine's settings, false the general
    // one. The flag has the same meaning in the helpers below and in the data tables.
    MySimpleListController *list(bool engine) { return engine ? page->libmkController() : page->controller(); }
    // Finds a row by its exact title, so tests do not depend on positions. Gives -1 when there is
    // none.
    int indexOf(bool engine, const QString &title)
    {
        const auto &rows = list(engine)->list();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].title == title)
                return i;
        return -1;
    }
    // Takes the row from rowsVariant(), the form made for the view. An unknown title gives a
    // default row with empty texts, so a mistake in a title appears as a failed comparison.
    MySettingListItemData_c shown(bool engine, const QString &title)
    {
        const int i = indexOf(engine, title);
        return list(engine)->rowsVariant().value(i).value<MySettingListItemData_c>();
    }
    // Presses the row as the view would. The check stops a missing title from reaching tap() as
    // -1, but it returns from this helper alone; the calling test runs on and is marked as failed.
    void tap(bool engine, const QString &title)
    {
        const int i = indexOf(engine, title);
        QVERIFY2(i >= 0, qPrintable(title));
        list(engine)->tap(i);
    }
};

// The titles of the open sheet's rows, in their order. A sheet must be open, as its pointer is
// used unchecked; choices() verifies that first.
QStringList sheetLabels()
{
    QStringList out;
    for (const MySettingListItemData_c &r : settingsSheet()->controller()->list())
        out << r.title;
    return out;
}

} // namespace

// The engine options and the database connection last for the whole run. The contents of the
// database and the open sheets are cleared before each test, and each test builds its own rig on
// top.
class MusicPlaySettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void firstStartShows();
    void choices_data();
    void choices();
    void dismissedChoiceChangesNothing();
    void switches_data();
    void switches();
    void helpRows();
    void exclusiveAsksFirst();
    void anime4KKeepsItsMode();
    void followsChangesElsewhere();
    void audioQuality();
    void equaliserLink();
    void effectsPage();

private:
    // Keeps the generated song for the whole run and deletes it with the fixture.
    QTemporaryDir m_dir;
    QString m_song;
};

void MusicPlaySettingsTest::initTestCase()
{
    // Set before the first rig makes a player. The null output needs no sound device, and with
    // untimed off it keeps to playing time, so the song does not rush to its end during the
    // effects test.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_song = makeSineWav(m_dir.path(), "ten.wav", 10);
}

// The empty database is what lets tests expect defaults and missing rows. Marking the overlay as
// ready lets sheets open here although no window or sheet layer exists.
void MusicPlaySettingsTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
}

// Removes sheets left by a test that stopped early, and the static route opener, whose lambda in
// equaliserLink() refers to a local list.
void MusicPlaySettingsTest::cleanup()
{
    MySheets::get().resetForTests();
    WvnMusicPlaySettingPage::setRouteOpener({});
}

void MusicPlaySettingsTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// Compares the two lists of titles whole, so a row that is added, dropped or moved fails here,
// then checks the state that each row shows with nothing stored.
void MusicPlaySettingsTest::firstStartShows()
{
    SettingsRig r;
    const QStringList general{"切换上一曲时重新播放", "自动播放", "自动更新本地歌曲", "自动进入播放页面",
        "自动滚动到当前歌曲", "进入歌单时自动滚动", "播放失败时切换歌曲", "随机播放模式", "音量淡入淡出"};
    const QStringList engine{"视频画面支持", "Bili歌曲MV", "视频填充方式", "『Anime4K』实时画质提升",
        "『Anime4K』提升模式", "自动进入全屏视频MV", "均衡器", "解码-硬件加速", "固定输出采样率", "回放增益",
        "音调矫正", "音乐独占输出"};
    QStringList titles;
    for (const auto &row : r.page->controller()->list())
        titles << row.title;
    QCOMPARE(titles, general);
    titles.clear();
    for (const auto &row : r.page->libmkController()->list())
        titles << row.title;
    QCOMPARE(titles, engine);

    // switches off but for video support and pitch correction; choices at their defaults
    const QList<std::pair<QString, bool>> switches{{"切换上一曲时重新播放", false}, {"自动播放", false},
        {"自动更新本地歌曲", false}, {"自动进入播放页面", false}, {"自动滚动到当前歌曲", false},
        {"进入歌单时自动滚动", false}};
    for (const auto &[title, on] : switches)
        QCOMPARE(r.shown(false, title).switchValue, on);
    const QList<std::pair<QString, bool>> engineSwitches{{"视频画面支持", true}, {"Bili歌曲MV", false},
        {"『Anime4K』实时画质提升", false}, {"回放增益", false}, {"音调矫正", true}, {"音乐独占输出", false}};
    for (const auto &[title, on] : engineSwitches)
        QCOMPARE(r.shown(true, title).switchValue, on);
    // A row shows its choice without the default mark that the sheet adds: 真随机 here, 真随机（默认） in
    // the sheet.
    QCOMPARE(r.shown(false, "播放失败时切换歌曲").trailingText, QStringLiteral("自动"));
    QCOMPARE(r.shown(false, "随机播放模式").trailingText, QStringLiteral("真随机"));
    QCOMPARE(r.shown(false, "音量淡入淡出").trailingText, QStringLiteral("总是"));
    QCOMPARE(r.shown(true, "视频填充方式").trailingText, QStringLiteral("自适应"));
    QCOMPARE(r.shown(true, "『Anime4K』提升模式").trailingText, QStringLiteral("低-A+A"));
    QCOMPARE(r.shown(true, "自动进入全屏视频MV").trailingText, QStringLiteral("横屏沉浸模式时"));
    // The first bracket belongs to the choice's name and stays; the sheet's label has a second one
    // behind it for the default.
    QCOMPARE(r.shown(true, "解码-硬件加速").trailingText, QStringLiteral("自动（更安全）"));
    QCOMPARE(r.shown(true, "固定输出采样率").trailingText, QStringLiteral("不启用"));
    // The equaliser row has no value of its own to show, so it ends in an arrow; equaliserLink()
    // follows where it leads.
    QCOMPARE(r.shown(true, "均衡器").trailing, MySettingTrailing_e::Arrow);
    // The quality is not a row in either list. The page offers it as a number, with static
    // functions that give its name and explanation.
    QCOMPARE(WvnMusicPlaySettingPage::qualityName(r.page->quality()), QStringLiteral("尽量高"));
    QCOMPARE(r.page->qualityExplain(), QStringLiteral("在可选音质中选择最高的，触发悔恨之泪"));
    QCOMPARE(r.shown(false, "自动播放").infoCross, QStringLiteral("在启动『塔文』后自动开始播放"));
}

// The option is the zero-based position in labels, while stored is the text expected in the
// database. The two are not the same number: option 1 of the first sheet stores 3.
void MusicPlaySettingsTest::choices_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<QString>("title");
    // Separate from the row's title because the two can differ: the sample rate row 固定输出采样率 opens
    // a sheet called 选择输出采样率.
    QTest::addColumn<QString>("sheetTitle");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("option");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("property"); // the engine property it sets, or empty

    const QStringList fail{"自动", "关闭"};
    // This choice is the one already shown by default, and picking it still has to write a row;
    // dismissedChoiceChangesNothing() shows that there is none before.
    QTest::newRow("skip on failure: auto") << false << "播放失败时切换歌曲" << "播放失败时切换歌曲" << fail << 0
                                           << qint64(1100013) << "1" << "自动" << "";
    QTest::newRow("skip on failure: off") << false << "播放失败时切换歌曲" << "播放失败时切换歌曲" << fail << 1
                                          << qint64(1100013) << "3" << "关闭" << "";
    QTest::newRow("random: plain") << false << "随机播放模式" << "随机播放模式" << QStringList{"真随机（默认）", "伪随机"}
                                   << 1 << qint64(1120003) << "false" << "伪随机" << "";
    const QStringList fades{"总是（默认）", "从不", "仅播放/暂停时", "仅切换歌曲时"};
    // Positions and stored codes cross here: option 3 stores 3, but option 2 in the next row
    // stores 4. Reordering the sheet must not change what a code means in an existing database.
    QTest::newRow("fade: switching songs") << false << "音量淡入淡出" << "音量淡入淡出" << fades << 3
                                           << qint64(1130013) << "3" << "仅切换歌曲时" << "";
    QTest::newRow("fade: play and pause") << false << "音量淡入淡出" << "音量淡入淡出" << fades << 2
                                          << qint64(1130013) << "4" << "仅播放/暂停时" << "";
    // Stored as a small JSON object instead of a bare value, so the comparison is with its exact
    // text.
    QTest::newRow("fit: stretch") << true << "视频填充方式" << "视频填充方式"
                                  << QStringList{"自适应（默认）", "充满", "拉伸", "填充高度", "填充宽度", "缩放", "无"} << 2
                                  << qint64(1130025) << "{\"fit\":2}" << "拉伸" << "";
    QTest::newRow("anime4k mode") << true << "『Anime4K』提升模式" << "『Anime4K』提升模式"
                                  << QStringList{"低-A", "低-B", "低-C", "低-A+A（默认）", "低-B+B", "低-C+A", "高-A", "高-B",
                                         "高-C", "高-A+A", "高-B+B", "高-C+A"}
                                  << 6 << qint64(1130021) << "high1" << "高-A" << "";
    QTest::newRow("full screen: never") << true << "自动进入全屏视频MV" << "自动进入全屏视频MV"
                                        << QStringList{"从不", "沉浸模式时", "横屏沉浸模式时（默认）", "竖屏沉浸模式时"} << 0
                                        << qint64(1130018) << "1" << "从不" << "";
    // Where a property is named, the stored text is also what the engine must report: no for hwdec
    // here, 48000 for the sample rate below.
    QTest::newRow("hwdec: off") << true << "解码-硬件加速" << "解码-硬件加速"
                                << QStringList{"关闭", "自动（尽力尝试）", "自动（更安全）（默认）", "自动（注重质量）"} << 0
                                << qint64(1131000) << "no" << "关闭" << "hwdec";
    QTest::newRow("sample rate") << true << "固定输出采样率" << "选择输出采样率"
                                 << QStringList{"不启用（默认）", "44100", "48000", "88200", "96000", "176400", "192000"} << 2
                                 << qint64(1131002) << "48000" << "48000" << "audio-samplerate";
}

// Opens the sheet from its row, checks what it offers, picks an option and follows it to the
// database, back to the row and, where there is one, to the engine property.
void MusicPlaySettingsTest::choices()
{
    QFETCH(bool, engine);
    QFETCH(QString, title);
    QFETCH(QString, sheetTitle);
    QFETCH(QStringList, labels);
    QFETCH(int, option);
    QFETCH(qint64, key);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, property);
    SettingsRig r;
    r.tap(engine, title);
    QVERIFY(settingsSheet());
    QCOMPARE(settingsSheet()->title(), sheetTitle);
    QCOMPARE(sheetLabels(), labels);
    // One row is marked as current even when nothing is stored yet, so the default counts as a
    // selection.
    QCOMPARE(settingsSheet()->selectedRows().size(), 1);
    settingsSheet()->tapRow(option);
    // The tap returns before the write is done, so the database and the row are polled until they
    // agree.
    QTRY_COMPARE(settingRow(key), stored);
    QTRY_COMPARE(r.shown(engine, title).trailingText, shown);
    if (!property.isEmpty())
        QTRY_COMPARE(r.prop(property), stored);
}

// Opens two sheets and closes them without a choice. One setting already has a row from loading
// and must keep its value; the other has none and must not get one.
void MusicPlaySettingsTest::dismissedChoiceChangesNothing()
{
    SettingsRig r;
    // the dialog texts and per-option lines travel with the sheet
    r.tap(true, "解码-硬件加速");
    QCOMPARE(settingsSheet()->depict(),
             QStringLiteral("硬件加速可以有更好的性能表现，但可能出现不兼容的情况。当尝试硬件加速失败时将回退使用软件解码。"));
    QCOMPARE(settingsSheet()->controller()->list().at(0).infoCross,
             QStringLiteral("只使用软件解码，稳定，但消耗性能！"));
    settingsSheet()->dismiss();
    r.tap(false, "播放失败时切换歌曲");
    QVERIFY(settingsSheet()->controller()->list().at(1).infoCross.startsWith(QStringLiteral("• 播放失败时暂停播放")));
    settingsSheet()->dismiss();
    // A retrying check would pass at once on something that has not happened yet. The pause gives
    // a late write time to appear before the rows are read.
    QTest::qWait(50);
    QVERIFY(!settingsSheet());
    QCOMPARE(settingRow(1131000), QStringLiteral("auto-safe")); // written at every load
    // No row at all, not a row holding the default: looking at a choice does not store it.
    QCOMPARE(settingRow(1100013), std::nullopt);
    QCOMPARE(r.shown(true, "解码-硬件加速").trailingText, QStringLiteral("自动（更安全）"));
}

// The stored text is the one after the first tap, so it also tells the default: true for switches
// that start off, false for video support and pitch correction, which start on.
void MusicPlaySettingsTest::switches_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("property");
    // Has its own column because the engine's word is not the stored one: replay gain stores true
    // but sets the property to track.
    QTest::addColumn<QString>("value");

    QTest::newRow("restart on previous") << false << "切换上一曲时重新播放" << qint64(1100010) << "true" << "" << "";
    QTest::newRow("play after start") << false << "自动播放" << qint64(1200010) << "true" << "" << "";
    QTest::newRow("scan at start") << false << "自动更新本地歌曲" << qint64(1100012) << "true" << "" << "";
    QTest::newRow("open now playing") << false << "自动进入播放页面" << qint64(1200012) << "true" << "" << "";
    QTest::newRow("scroll the queue") << false << "自动滚动到当前歌曲" << qint64(1100009) << "true" << "" << "";
    QTest::newRow("scroll on entering") << false << "进入歌单时自动滚动" << qint64(12000030) << "true" << "" << "";
    QTest::newRow("video support") << true << "视频画面支持" << qint64(1130017) << "false" << "" << "";
    QTest::newRow("video-site video") << true << "Bili歌曲MV" << qint64(1130020) << "true" << "" << "";
    QTest::newRow("replay gain") << true << "回放增益" << qint64(1130000) << "true" << "replaygain" << "track";
    QTest::newRow("pitch correction") << true << "音调矫正" << qint64(1131003) << "false" << "audio-pitch-correction"
                                      << "no";
}

// Taps twice and expects to end where it began, so a switch that can be turned one way alone
// fails.
void MusicPlaySettingsTest::switches()
{
    QFETCH(bool, engine);
    QFETCH(QString, title);
    QFETCH(qint64, key);
    QFETCH(QString, stored);
    QFETCH(QString, property);
    QFETCH(QString, value);
    SettingsRig r;
    // Read from the page, so the test works for switches that start on as well as for those that
    // start off.
    const bool before = r.shown(engine, title).switchValue;
    r.tap(engine, title);
    QTRY_COMPARE(settingRow(key), stored);
    QTRY_COMPARE(r.shown(engine, title).switchValue, !before);
    if (!property.isEmpty())
        QTRY_COMPARE(r.prop(property), value);
    // and back
    r.tap(engine, title);
    QTRY_COMPARE(r.shown(engine, title).switchValue, before);
    // The second tap writes the opposite text and does not remove the row: with true stored after
    // the first tap, false is expected now.
    QTRY_COMPARE(settingRow(key), stored == u"true" ? QStringLiteral("false") : QStringLiteral("true"));
}

void MusicPlaySettingsTest::helpRows()
{
    SettingsRig r;
    // help and switch; the last two act only through their switch
    const QList<std::tuple<bool, QString, bool>> rows{{false, "切换上一曲时重新播放", true}, {true, "视频画面支持", true},
        {true, "音调矫正", false}, {true, "音乐独占输出", false}};
    // Covers both lists. The flag isRowTap describes the row for the view: the controller's tap()
    // does not refuse a row without it, as switches() turns pitch correction that way.
    for (const auto &[engine, title, rowTap] : rows) {
        const MySettingListItemData_c row = r.shown(engine, title);
        QCOMPARE(row.helpTitle, title);
        QVERIFY(row.helpText.startsWith(QStringLiteral("* ")));
        QCOMPARE(row.isRowTap, rowTap);
    }
    QCOMPARE(r.shown(true, "音调矫正").helpText,
             QStringLiteral("* 默认开启。\n* 如果启用，不是正常速度播放时，会自动插入scaletempo2音频滤波器来矫正音调。\n"));
    // A row can explain itself under its title, as this one does with infoCross, and still have no
    // help to open.
    QVERIFY(r.shown(false, "自动播放").helpTitle.isEmpty());
}

// Turning this on goes through a question, turning it off does not. The test takes the three ways
// in turn: cancelled, confirmed and switched off.
void MusicPlaySettingsTest::exclusiveAsksFirst()
{
    SettingsRig r;
    r.tap(true, "音乐独占输出");
    QVERIFY(settingsSheet());
    // A question with two buttons, unlike the choice sheets, which are answered by tapping a row.
    QCOMPARE(settingsSheet()->kind(), MySheet::Kind::Alert);
    QCOMPARE(settingsSheet()->title(), QStringLiteral("音乐独占输出"));
    QVERIFY(settingsSheet()->contentStr().startsWith(QStringLiteral("• 如果该功能已经支持了您的设备")));
    QVERIFY(settingsSheet()->contentStr().contains(QStringLiteral("⚠ 注意：开启可能部分音量调节将会失效")));
    QCOMPARE(settingsSheet()->textCancel(), QStringLiteral(" 取消 "));
    QCOMPARE(settingsSheet()->textConfirm(), QStringLiteral(" 确定 "));

    // cancelled: still off, no row
    settingsSheet()->cancel();
    QTRY_VERIFY(!settingsSheet());
    // Time for a wrongly started write to land, since the next three checks expect that nothing
    // has changed.
    QTest::qWait(50);
    QCOMPARE(r.audio.enableAudioExclusive.value(), false);
    QCOMPARE(r.shown(true, "音乐独占输出").switchValue, false);
    QCOMPARE(settingRow(1130010), std::nullopt);

    // confirmed: on, written and sent
    r.tap(true, "音乐独占输出");
    // The answer starts the change, and its effects follow later, so the row in the database and
    // the engine's property are both polled.
    settingsSheet()->confirm();
    QTRY_VERIFY(!settingsSheet());
    QTRY_COMPARE(settingRow(1130010), QStringLiteral("true"));
    QTRY_COMPARE(r.prop("audio-exclusive"), QStringLiteral("yes"));
    QCOMPARE(r.shown(true, "音乐独占输出").switchValue, true);

    // off at once, without asking
    r.tap(true, "音乐独占输出");
    // Checked directly after the tap, with no wait, so a question opened by this tap would be
    // seen.
    QVERIFY(!settingsSheet());
    QTRY_COMPARE(settingRow(1130010), QStringLiteral("false"));
    QTRY_COMPARE(r.prop("audio-exclusive"), QStringLiteral("no"));
}

// Mode and switch are stored apart: a mode can be chosen while the feature is off, and turning it
// off again must not lose that mode.
void MusicPlaySettingsTest::anime4KKeepsItsMode()
{
    SettingsRig r;
    // the shader files of one mode, where the store reads them
    const QString folder = AudioStore::anime4KShaderFolder();
    // The mode's text is a list of paths joined by colons with {?} in place of the folder. Putting
    // the folder in and splitting gives the files of high1, written here so that the store finds
    // them when the switch goes on.
    for (const QString &f : MyMpvProperty_Anime4K_e::toContent("high1").replace("{?}", folder).split(':'))
        writeTestFile(f);
    r.tap(true, "『Anime4K』提升模式");
    settingsSheet()->tapRow(6); // 高-A
    QTRY_COMPARE(settingRow(1130021), QStringLiteral("high1"));
    // The mode is stored at this point, but the engine has no shaders until the switch is turned
    // on.
    QCOMPARE(r.prop("glsl-shaders"), QString()); // Anime4K is off
    r.tap(true, "『Anime4K』实时画质提升");
    QTRY_COMPARE(settingRow(1130019), QStringLiteral("true"));
    QTRY_VERIFY(r.prop("glsl-shaders").contains(folder));
    r.tap(true, "『Anime4K』实时画质提升");
    // Switching off empties the engine's shader list. The two checks after it show that the mode
    // is still in the row and in the database.
    QTRY_COMPARE(r.prop("glsl-shaders"), QString());
    QCOMPARE(r.shown(true, "『Anime4K』提升模式").trailingText, QStringLiteral("高-A"));
    QCOMPARE(settingRow(1130021), QStringLiteral("high1"));
    // The shaders lie in the store's own folder, not in the fixture's temporary one, so they have
    // to be removed here or later tests would find them.
    QDir(folder).removeRecursively();
}

// Changes the stores directly, one after the other, as other parts of the program would. The page
// must follow without a tap on its rows.
void MusicPlaySettingsTest::followsChangesElsewhere()
{
    SettingsRig r;
    // Connected before the change: the new value alone would not prove that the view was told to
    // read it again.
    QSignalSpy notices(r.page->libmkController(), &MySimpleListController::changed);
    r.audio.setEnableMVAnime4K(true); // the full-screen video's own switch
    QTRY_COMPARE(r.shown(true, "『Anime4K』实时画质提升").switchValue, true);
    QVERIFY(!notices.isEmpty());
    r.playlist.setIsReallyRand(false);
    QTRY_COMPARE(r.shown(false, "随机播放模式").trailingText, QStringLiteral("伪随机"));
    // Takes no argument and turns the setting from its default, off, to on.
    r.setting.setAutoScrollToCurrentPlaySong();
    QTRY_COMPARE(r.shown(false, "进入歌单时自动滚动").switchValue, true);
}

// Checks the fixed list of codes with their names and explanations, then a valid choice, then
// values that must be ignored.
void MusicPlaySettingsTest::audioQuality()
{
    SettingsRig r;
    QCOMPARE(WvnMusicPlaySettingPage::qualityValues(), (QVariantList{100, 40, 30, 20, 10, 1}));
    QStringList names;
    for (const QVariant &v : WvnMusicPlaySettingPage::qualityValues())
        names << WvnMusicPlaySettingPage::qualityName(v);
    QCOMPARE(names, (QStringList{"尽量高", "HiRes", "SQ", "HQ", "标准", "尽量低"}));
    // The explanation spells the quality Hi-Res, while its name in the list above is HiRes; both
    // are compared as they are shown.
    QCOMPARE(WvnMusicPlaySettingPage::qualityExplainOf(40),
             QStringLiteral("选择Hi-Res音质播放，若不存在，则选择最接近的音质"));
    QCOMPARE(WvnMusicPlaySettingPage::qualityExplainOf(10), QStringLiteral("选择标准音质播放，若不存在，则选择最接近的音质"));
    QCOMPARE(WvnMusicPlaySettingPage::qualityExplainOf(1), QStringLiteral("在可选音质中选择最低的，节省流量"));
    // Code 0 is not in the list: it gets no explanation, and its name is 未知.
    QCOMPARE(WvnMusicPlaySettingPage::qualityExplainOf(0), QString());
    QCOMPARE(WvnMusicPlaySettingPage::qualityName(0), QStringLiteral("未知"));

    QSignalSpy changes(r.page.get(), &WvnMusicPlaySettingPage::qualityChanged);
    r.page->chooseQuality(20);
    QTRY_COMPARE(settingRow(1100004), QStringLiteral("20"));
    QCOMPARE(r.page->quality(), 20);
    // The page announces a new quality by its own signal, since neither of its lists carries that
    // value.
    QVERIFY(!changes.isEmpty());
    QCOMPARE(r.page->qualityExplain(), QStringLiteral("选择HQ音质播放，若不存在，则选择最接近的音质"));
    // Undefined, an unknown code or no number: nothing changes
    for (const QVariant &bad : {QVariant(0), QVariant(55), QVariant(QStringLiteral("x")), QVariant()})
        r.page->chooseQuality(bad);
    // Lets a write started by one of the bad values finish, so that the two checks below would see
    // it.
    QTest::qWait(50);
    QCOMPARE(r.page->quality(), 20);
    QCOMPARE(settingRow(1100004), QStringLiteral("20"));
}

void MusicPlaySettingsTest::equaliserLink()
{
    QStringList opened;
    // Replaces real navigation and notes the route. The lambda refers to a local list, and
    // cleanup() removes it once the test is over.
    WvnMusicPlaySettingPage::setRouteOpener([&opened](const QString &route) { opened << route; });
    SettingsRig r;
    r.tap(true, "均衡器");
    QCOMPARE(opened, QStringList{"/setting/musicplay/eq"});
    // without stores the page shows no rows and acts on nothing
    WvnMusicPlaySettingPage bare(nullptr, nullptr, nullptr);
    QCOMPARE(bare.controller()->count(), 0);
    QCOMPARE(bare.libmkController()->count(), 0);
    QCOMPARE(bare.quality(), 0);
    // Nothing is compared afterwards: the call passes by returning although there is no store
    // behind the page.
    bare.chooseQuality(20);
}

// Walks through the effects on a playing song and checks the page, the database and the engine's
// filter chain and pitch after the taps.
void MusicPlaySettingsTest::effectsPage()
{
    SettingsRig r;
    r.audio.player->openMedia(m_song);
    // made as its route makes it, from the stores of the rig
    AppStores stores;
    stores.audio = &r.audio;
    MyRoute_c nav;
    nav.setRoutes(pluginsRoutes());
    nav.setContext(&stores);
    // Declared after the rig, so it is destroyed first and takes the page with it while the stores
    // still exist.
    QObject owner;
    auto *made = qobject_cast<WvnAudioEffectPage *>(nav.makeState(QStringLiteral("/plugins/audioEffect"), &owner));
    QVERIFY(made);
    QCOMPARE(made->parent(), &owner);
    WvnAudioEffectPage &page = *made;
    QCOMPARE(page.list()->count(), 5);
    QStringList titles, seconds, buttons;
    // Effects are numbered from 1 to 5; 0 is what current() gives when none is in use.
    for (int code = 1; code <= 5; ++code) {
        titles << WvnAudioEffectPage::title(code);
        seconds << WvnAudioEffectPage::secondLine(code);
        buttons << page.buttonText(code);
    }
    QCOMPARE(titles, (QStringList{"House", "山谷回响", "低音增强", "小风车", "泡泡"}));
    QCOMPARE(seconds, (QStringList{"", "", "咚咚咚", "呼呼呼~阿巴阿巴", ""}));
    // With an empty database no effect is in use, so the five buttons offer the same text.
    QCOMPARE(buttons, QStringList(5, QStringLiteral(" 使用 ")));

    page.tapButton(1);
    QTRY_COMPARE(page.current(), 1);
    // The button's text follows the current effect: it offers to stop the one in use and to start
    // the others.
    QCOMPARE(page.buttonText(1), QStringLiteral("取消使用"));
    QCOMPARE(page.buttonText(2), QStringLiteral(" 使用 "));
    QTRY_COMPARE(settingRow(1130027), QStringLiteral("1"));
    QVERIFY(r.prop("af").contains(QStringLiteral("aecho")));
    // a pitch effect keeps the echo and shifts the pitch, unsaved
    page.tapButton(4);
    QTRY_COMPARE(page.current(), 4);
    QCOMPARE(r.audio.player->pitch(), 1.08);
    QVERIFY(r.prop("af").contains(QStringLiteral("aecho")));
    // The shift to 1.08 belongs to the effect. Without a row of its own it cannot come back at the
    // next start as the pitch the user chose.
    QCOMPARE(settingRow(WvnSettingKey::PlayerPitch), std::nullopt);
    page.tapButton(3);
    QTRY_COMPARE(page.current(), 3);
    // Moving to an effect that works by a filter takes the shift back, so effects do not leave
    // their pitch behind.
    QCOMPARE(r.audio.player->pitch(), 1.0);
    QVERIFY(r.prop("af").contains(QStringLiteral("bass")));
    // the current one's button clears it
    page.tapButton(3);
    QTRY_COMPARE(page.current(), 0);
    QCOMPARE(r.prop("af"), QString());
    // Clearing removes the row and does not store a 0, which leaves the database as it was before
    // an effect was used.
    QTRY_COMPARE(settingRow(1130027), std::nullopt);
    QCOMPARE(page.buttonText(3), QStringLiteral(" 使用 "));
    // not an effect: nothing
    page.tapButton(9);
    // Code 9 is outside 1 to 5. The pause gives a mistaken change time to show before current() is
    // read.
    QTest::qWait(50);
    QCOMPARE(page.current(), 0);
}

WVN_TEST_MAIN(MusicPlaySettingsTest)
#include "music_play_settings_test.moc"
