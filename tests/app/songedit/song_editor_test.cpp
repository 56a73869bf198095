// test-label: songedit
// The song forms and their source editor: the kinds offered, the source list's rules,
// the opening rules of the edit page, saving, the pickers' answers, the video-site
// import (a stale answer dropped), the part picker's " 确定 ", and a song added and
// edited through the songs page into a local list that is read back from the database.
#include "app/playlists/songs_page.h"
#include "app/songedit/bili_part_choice.h"
#include "app/songedit/song_editor.h"
#include "app/songedit/song_src_editor.h"
#include "app/songedit/song_src_sheet.h"
#include "database/manager/database.h"
#include "database/sql/plugin.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "entity/playlist_entity.h"
#include "manager/view_str.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/json.h"
#include "store/playlists/playlist_ports.h"
#include "store/playlists/playlist_store.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTest>
#include <QTimer>

namespace {

SongAudioSrc_c songEditSrc(const QString &text, MySrcType_e kind)
{
    return SongAudioSrc_c(text, SongAudioSrcInfo_c(kind));
}

SongEntity_c songEditSong(qint64 sid, const QString &name, QList<SongAudioSrc_c> audio)
{
    SongEntity_c s(sid, name, QStringLiteral("歌手"));
    s.audio = std::move(audio);
    return s;
}

struct SongEditUser : IPlaylistUserPort {
    bool isSignedIn() const override { return false; }
    qint64 uid() const override { return -1; }
};

MyRoutePage_c songEditRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

BiliVideoInfoEntity_c threeParts(const QString &bvid)
{
    BiliVideoInfoEntity_c v(bvid, MySrcImage_c(), 0, QStringLiteral("合集"), QStringLiteral("UP主"), 0, 300000, 1600000000000);
    for (int p = 1; p <= 3; ++p) {
        BiliVideoInfoPagesItem_c part;
        part.page = p;
        part.part = QStringLiteral("第%1集").arg(p);
        part.duration = 1000 * p;
        v.pages << part;
    }
    return v;
}

} // namespace

class SongEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void kindsOffered_data();
    void kindsOffered();
    void srcList_data();
    void srcList();
    void srcSheetAsksBeforeRemoving();
    void editPageOpening();
    void openedKindFollowsThePlugins_data();
    void openedKindFollowsThePlugins();
    void saveClosesOnlyItsOwnPage();
    void saveRules_data();
    void saveRules();
    void savedTimes();
    void kindChangeKeepsText();
    void localPickAnswers();
    void webdavPickFillsOnlyAnEmptyName();
    void importPicksThePart_data();
    void importPicksThePart();
    void staleImportIsDropped();
    void importLandsOnItsOwnSource();
    void partChoiceNeedsAPart();
    void addAndEditThroughTheSongsPage();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MyRoute_c> m_nav;
    SongEditorPorts m_savedPorts;
};

void SongEditorTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    m_savedPorts = SongEditorPorts::get();
}

void SongEditorTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    m_nav = std::make_unique<MyRoute_c>();
    QList<MyRoutePage_c> routes;
    for (const char *n : {"/unknown", "/home", "/songs", "/playlist/addsong", "/playlist/editsong"})
        routes << songEditRoute(QString::fromLatin1(n));
    m_nav->setRoutes(routes);
    m_nav->open(QStringLiteral("/home"));
}

void SongEditorTest::cleanup()
{
    QVERIFY(wait(WvnDataBase::plugins().clear()));
    SongEditorPorts::get() = m_savedPorts;
    MySheets::get().resetForTests();
    m_nav.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

void SongEditorTest::kindsOffered_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("every plug-in off") << false << QStringList{"本地歌曲", "链接", "自定义"};
    QTest::newRow("every plug-in on")
        << true << QStringList{"Bili", "本地歌曲", "音乐云盘", "阿里云盘", "百度云盘", "webdav", "链接", "自定义"};
}

void SongEditorTest::kindsOffered()
{
    QFETCH(bool, all);
    QFETCH(QStringList, labels);
    WvnPluginSwitches p;
    p.bili = p.musicCloud = p.webdav = p.aliDrive = p.baiduPan = all;
    WvnSongEditor editor(nullptr);
    editor.setPlugins(p);
    QCOMPARE(editor.kindLabels(), labels);
    // a new song starts on the video site's kind when it is there, else a local file
    QCOMPARE(editor.currentKind(), all ? MySrcType_e::Bili : MySrcType_e::Local);
}

void SongEditorTest::srcList_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("ops"); // r:i,j remove; m:from,to move; a add
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QString>("toast");
    QTest::newRow("removing every source is refused") << 0 << "r:0,1,2" << QStringList{"a", "b", "c"} << 0
                                                      << "至少需要保留1个";
    QTest::newRow("the current last one removed moves back") << 2 << "r:2" << QStringList{"a", "b"} << 1 << "";
    QTest::newRow("moving the current third to the top keeps index 2") << 2 << "m:2,0" << QStringList{"c", "a", "b"}
                                                                       << 2 << "";
    QTest::newRow("an added source goes last, empty") << 1 << "a" << QStringList{"a", "b", "c", ""} << 1 << "";
}

void SongEditorTest::srcList()
{
    QFETCH(int, current);
    QFETCH(QString, ops);
    QFETCH(QStringList, texts);
    QFETCH(int, currentAfter);
    QFETCH(QString, toast);
    SongSrcList list({songEditSrc("a", MySrcType_e::Local), songEditSrc("b", MySrcType_e::UrlLink),
                      songEditSrc("c", MySrcType_e::Undefined)},
                     current);
    std::optional<QString> refused;
    const QStringList args = ops.mid(2).split(u',');
    if (ops.startsWith(u'r')) {
        QList<int> ticked;
        for (const QString &a : args)
            ticked << a.toInt();
        refused = list.remove(ticked);
    } else if (ops.startsWith(u'm')) {
        QVERIFY(list.move(args[0].toInt(), args[1].toInt()));
    } else {
        list.add();
        QCOMPARE(list.sources().last().info->type, MySrcType_e::Bili);
    }
    QStringList got;
    for (const auto &s : list.sources())
        got << s.src;
    QCOMPARE(got, texts);
    QCOMPARE(list.current(), currentAfter);
    QCOMPARE(refused.value_or(QString()), toast);
    QCOMPARE(SongSrcList::removeLine(songEditSrc(QString(), MySrcType_e::Undefined)), QStringLiteral(" [空]"));
    QCOMPARE(SongSrcList::removeLine(songEditSrc("x", MySrcType_e::Bili)), QStringLiteral("bili x"));
}

void SongEditorTest::srcSheetAsksBeforeRemoving()
{
    ScriptedPopup popup;
    MyListPrompts &prompts = MyListPrompts::get();
    prompts.resetForTests();
    SongSrcSheet sheet({songEditSrc("a", MySrcType_e::Local), songEditSrc("b", MySrcType_e::UrlLink),
                        songEditSrc("c", MySrcType_e::Undefined)},
                       0);
    sheet.toggleCheck(2);
    sheet.toggleCheck(1);
    // declined: nothing goes
    auto declined = sheet.removeCheckedDo();
    QVERIFY(prompts.alertOpen());
    QCOMPARE(prompts.alertTitle(), QStringLiteral("确认删除?（2）"));
    QCOMPARE(prompts.alertText(), QStringLiteral("1. link b\n2.  c\n"));
    prompts.answerAlert(false);
    QVERIFY(!wait(std::move(declined)));
    QCOMPARE(sheet.list().count(), 3);
    // the ticks changed while asked: the rows named are not the ones ticked now
    auto changed = sheet.removeCheckedDo();
    sheet.toggleCheck(0);
    prompts.answerAlert(true);
    QVERIFY(!wait(std::move(changed)));
    QCOMPARE(sheet.list().count(), 3);
    QCOMPARE(popup.toasts().last(), MyListBaseStore::changedTip());
    sheet.toggleCheck(0);
    // confirmed: removed
    auto confirmed = sheet.removeCheckedDo();
    prompts.answerAlert(true);
    QVERIFY(wait(std::move(confirmed)));
    QCOMPARE(sheet.list().count(), 1);
    QCOMPARE(sheet.list().sources().first().src, QStringLiteral("a"));
}

void SongEditorTest::editPageOpening()
{
    // no source: one empty source of kind Undefined, counted one of one
    WvnSongEditor bare(nullptr);
    bare.setEditing(true);
    bare.setRouteArgument(QVariant::fromValue(songEditSong(5, QStringLiteral("无源"), {})));
    QCOMPARE(bare.song().audio.size(), 1);
    QCOMPARE(bare.currentKind(), MySrcType_e::Undefined);
    QCOMPARE(bare.counterText(), QStringLiteral("1 / 1"));
    QCOMPARE(bare.nameBox()->value(), QStringLiteral("无源"));

    // a video-site source with that plug-in off shows as 自定义, its text kept; the
    // caller's record is not touched by the form's changes
    SongEntity_c original = songEditSong(6, QStringLiteral("视频"), {songEditSrc("BV1xx411c7mD", MySrcType_e::Bili)});
    original.audio[0].info->addInfos = {QStringLiteral("3")};
    WvnSongEditor editor(nullptr);
    editor.setEditing(true);
    editor.setRouteArgument(QVariant::fromValue(original));
    editor.setPlugins(WvnPluginSwitches{});
    QCOMPARE(editor.currentKind(), MySrcType_e::Undefined);
    QCOMPARE(editor.kindLabels().value(editor.kindIndex()), QStringLiteral("自定义"));
    QCOMPARE(editor.srcBox()->value(), QStringLiteral("BV1xx411c7mD"));
    QCOMPARE(editor.pindexBox()->value(), QStringLiteral("3"));
    editor.setSrc(QStringLiteral("changed"));
    QCOMPARE(original.audio[0].src, QStringLiteral("BV1xx411c7mD"));
    QCOMPARE(original.audio[0].info->type, MySrcType_e::Bili);

    // not a song: an empty song with one empty Undefined source
    WvnSongEditor other(nullptr);
    other.setEditing(true);
    other.setRouteArgument(QVariant(42));
    QCOMPARE(other.song().audio.size(), 1);
    QCOMPARE(other.song().name, QString());
}

void SongEditorTest::openedKindFollowsThePlugins_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("label");
    const QString webdav = QStringLiteral("{\"path\":\"/歌/a.mp3\"}7");
    QTest::newRow("video site, plug-in on") << int(MySrcType_e::Bili) << "BV1xx411c7mD" << true << "Bili";
    QTest::newRow("video site, plug-in off") << int(MySrcType_e::Bili) << "BV1xx411c7mD" << false << "自定义";
    QTest::newRow("music cloud, plug-in on") << int(MySrcType_e::MyId) << "9001" << true << "音乐云盘";
    QTest::newRow("music cloud, plug-in off") << int(MySrcType_e::MyId) << "9001" << false << "自定义";
    QTest::newRow("WebDAV, plug-in on") << int(MySrcType_e::Webdav) << webdav << true << "webdav";
    QTest::newRow("WebDAV, plug-in off") << int(MySrcType_e::Webdav) << webdav << false << "自定义";
}

void SongEditorTest::openedKindFollowsThePlugins()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, on);
    QFETCH(QString, label);
    const auto k = MySrcType_e(kind);
    const qint64 tag = k == MySrcType_e::Bili ? 1 : k == MySrcType_e::MyId ? 2 : 3;
    // the installed plug-ins as the page reads them at its start
    QVERIFY(wait(WvnDataBase::plugins().clear()));
    if (on)
        QVERIFY(wait(WvnDataBase::plugins().sets({PluginEntityDB::fromCreate(Json::object(), tag)})));
    SongEntity_c song = songEditSong(8, QStringLiteral("原名"), {songEditSrc(text, k)});
    song.audio[0].info->addInfos = {QStringLiteral("2")};

    // the page's own order: the form, its argument, then the start that reads the plug-ins
    auto editing = m_nav->toNamed(QStringLiteral("/playlist/editsong"));
    WvnSongEditor editor(m_nav.get());
    editor.setEditing(true);
    editor.setRouteArgument(QVariant::fromValue(song));
    wait(editor.startDo());
    QCOMPARE(editor.kindLabels().value(editor.kindIndex()), label);
    QCOMPARE(editor.srcBox()->value(), text);

    // the name changed and saved: the song keeps what it is, so it still plays and a
    // later import of the same source is still caught as a repeat
    editor.nameBox()->setValue(QStringLiteral("新名"));
    QVERIFY(editor.save());
    const SongEntity_c saved = wait(std::move(editing)).value<SongEntity_c>();
    QCOMPARE(saved.name, QStringLiteral("新名"));
    QCOMPARE(saved.audio.size(), 1);
    QCOMPARE(saved.audio[0].info->type, k);
    QVERIFY(PlaylistEntity_c::contrastSongAudio(saved.audio, song.audio));
    if (on)
        return;

    // shown as 自定义 with its plug-in off: moved in the source list it is still saved as
    // itself; another kind chosen for it is saved as chosen
    auto again = m_nav->toNamed(QStringLiteral("/playlist/editsong"));
    WvnSongEditor moved(m_nav.get());
    moved.setEditing(true);
    moved.setRouteArgument(QVariant::fromValue(song));
    wait(moved.startDo());
    SongSrcList list(moved.song().audio, 0);
    list.add();
    QVERIFY(list.move(0, 1));
    moved.takeSrcList(list.sources(), 1, list.origins());
    QCOMPARE(moved.currentKind(), MySrcType_e::Undefined);
    QVERIFY(moved.save());
    const SongEntity_c movedSaved = wait(std::move(again)).value<SongEntity_c>();
    QCOMPARE(movedSaved.audio[1].info->type, k);
    QCOMPARE(movedSaved.audio[0].info->type, MySrcType_e::Bili); // the added one

    auto third = m_nav->toNamed(QStringLiteral("/playlist/editsong"));
    WvnSongEditor chosen(m_nav.get());
    chosen.setEditing(true);
    chosen.setRouteArgument(QVariant::fromValue(song));
    wait(chosen.startDo());
    chosen.selectKind(int(chosen.kindLabels().indexOf(QStringLiteral("链接"))));
    QVERIFY(chosen.save());
    QCOMPARE(wait(std::move(third)).value<SongEntity_c>().audio[0].info->type, MySrcType_e::UrlLink);
}

void SongEditorTest::saveClosesOnlyItsOwnPage()
{
    // a double tap on "修改": the first closes the form, the second closes nothing
    m_nav->open(QStringLiteral("/songs"));
    auto editing = m_nav->toNamed(QStringLiteral("/playlist/editsong"));
    WvnSongEditor editor(m_nav.get());
    editor.setEditing(true);
    editor.setRouteArgument(QVariant::fromValue(songEditSong(4, QStringLiteral("歌"), {})));
    QVERIFY(editor.save());
    QVERIFY(!editor.save());
    QCOMPARE(m_nav->currentRoute(), QStringLiteral("/songs"));
    QCOMPARE(wait(std::move(editing)).value<SongEntity_c>().sid, qint64(4));
}

void SongEditorTest::saveRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("toast");
    const QString ok = QStringLiteral("名");
    QTest::newRow("1000 units") << QString(1000, u'名') << QString() << QString();
    QTest::newRow("1001 units") << QString(1001, u'名') << QString() << QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符");
    QTest::newRow("empty name") << QString() << QString() << QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符");
    QTest::newRow("a line feed is a character") << QStringLiteral("a\n") << QString() << QString();
    QTest::newRow("artist of 1001") << ok << QString(1001, u'a') << QStringLiteral("艺术家 不符合要求, 限制0 ~ 1000个字符");
}

void SongEditorTest::saveRules()
{
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(QString, toast);
    ScriptedPopup popup;
    auto opening = m_nav->toNamed(QStringLiteral("/playlist/addsong"));
    WvnSongEditor editor(m_nav.get());
    editor.nameBox()->setValue(name);
    editor.artistBox()->setValue(artist);
    QCOMPARE(editor.save(), toast.isEmpty());
    QCOMPARE(popup.toasts().value(0), toast);
    if (toast.isEmpty()) {
        const QVariant result = wait(std::move(opening));
        QCOMPARE(result.value<SongEntity_c>().name, name);
    } else {
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/playlist/addsong"));
        m_nav->back();
        wait(std::move(opening));
    }
}

void SongEditorTest::savedTimes()
{
    // the add page stamps created and appended alike, over an imported publish time
    auto opening = m_nav->toNamed(QStringLiteral("/playlist/addsong"));
    WvnSongEditor add(m_nav.get());
    SongEditorPorts::get().videoInfo = [](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        co_return threeParts(bvid);
    };
    add.srcBox()->setValue(QStringLiteral("BV1xx411c7mD"));
    QVERIFY(wait(add.importBiliDo()));
    QCOMPARE(add.song().info.created_time, std::optional<qint64>(1600000000000));
    QVERIFY(add.save());
    const SongEntity_c added = wait(std::move(opening)).value<SongEntity_c>();
    QCOMPARE(added.info.created_time, std::optional(m_clock->nowMs()));
    QCOMPARE(added.info.append_time, added.info.created_time);
    QVERIFY(added.sid >= 0);

    // the edit page keeps the imported publish time and stamps the change
    auto editing = m_nav->toNamed(QStringLiteral("/playlist/editsong"));
    WvnSongEditor edit(m_nav.get());
    edit.setEditing(true);
    edit.setRouteArgument(QVariant::fromValue(added));
    m_clock->advance(1000);
    edit.srcBox()->setValue(QStringLiteral("BV1xx411c7mD"));
    QVERIFY(wait(edit.importBiliDo()));
    QVERIFY(edit.save());
    const SongEntity_c edited = wait(std::move(editing)).value<SongEntity_c>();
    QCOMPARE(edited.info.created_time, std::optional<qint64>(1600000000000));
    QCOMPARE(edited.info.lasted_time, std::optional(m_clock->nowMs()));
    QCOMPARE(edited.sid, added.sid);
}

void SongEditorTest::kindChangeKeepsText()
{
    WvnSongEditor editor(nullptr);
    editor.setPlugins(WvnPluginSwitches{});
    editor.setSrc(QStringLiteral("/m/a.flac"));
    editor.setKind(MySrcType_e::UrlLink);
    QCOMPARE(editor.currentKind(), MySrcType_e::UrlLink);
    QCOMPARE(editor.song().audio[0].src, QStringLiteral("/m/a.flac"));
    QCOMPARE(editor.fields(), QStringLiteral("url"));
    // a part number reaches the source's first extra value
    editor.setKind(MySrcType_e::Bili);
    editor.setPindex(QStringLiteral("1"));
    QCOMPARE(editor.song().audio[0].info->addInfos, QStringList{"1"});
}

void SongEditorTest::localPickAnswers()
{
    SongAudioSrcInfo_c info(MySrcType_e::Local, 1234, 5000);
    info.hash_md5 = QStringLiteral("abc");
    SongEntity_c picked(3, QStringLiteral("选中的歌"), QStringLiteral("选中的人"));
    picked.audio = {SongAudioSrc_c(QStringLiteral("/m/picked.flac"), info)};
    int asked = 0;
    std::optional<SongPickResult> answer;
    SongPickOptions seen;
    SongEditorPorts::get().pickLocal = [&](SongPickOptions o) -> QCoro::Task<std::optional<SongPickResult>> {
        ++asked;
        seen = o;
        co_return answer;
    };
    WvnSongEditor editor(nullptr);
    editor.setPlugins(WvnPluginSwitches{});
    editor.nameBox()->setValue(QStringLiteral("原名"));
    editor.setSrc(QStringLiteral("/m/start.flac"));
    const SongEntity_c before = editor.song();

    // confirmed with the start choice unchanged: the picker hands back its start song
    wait(editor.pickDo());
    QCOMPARE(asked, 1);
    QCOMPARE(seen.startSongs.size(), 1);
    answer = SongPickResult{seen.startSongs, true};
    QVERIFY(wait(editor.pickDo()));
    QVERIFY(editor.song() == before);
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("原名"));

    // another song with the switch on: its source record and its information come over
    answer = SongPickResult{{picked}, true};
    QVERIFY(wait(editor.pickDo()));
    QCOMPARE(editor.song().audio[0].src, QStringLiteral("/m/picked.flac"));
    QCOMPARE(editor.song().audio[0].info->hash_md5, std::optional<QString>(QStringLiteral("abc")));
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("选中的歌"));
    QCOMPARE(editor.artistBox()->value(), QStringLiteral("选中的人"));

    // with the switch off only the source changes
    editor.nameBox()->setValue(QStringLiteral("保留"));
    picked.audio[0].src = QStringLiteral("/m/other.flac");
    answer = SongPickResult{{picked}, false};
    QVERIFY(wait(editor.pickDo()));
    QCOMPARE(editor.srcBox()->value(), QStringLiteral("/m/other.flac"));
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("保留"));
}

void SongEditorTest::webdavPickFillsOnlyAnEmptyName()
{
    WvnPluginSwitches p;
    p.webdav = true;
    MyDirEntity_c entry;
    entry.song = songEditSong(1, QStringLiteral("云端"), {songEditSrc(QStringLiteral("{\"path\":\"/a.mp3\"}7"), MySrcType_e::Webdav)});
    SongEditorPorts::get().pickWebdav = [entry]() -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        co_return QList<MyDirEntity_c>{entry};
    };
    for (const QString &name : {QString(), QStringLiteral("已有")}) {
        WvnSongEditor editor(nullptr);
        editor.setPlugins(p);
        editor.setKind(MySrcType_e::Webdav);
        editor.nameBox()->setValue(name);
        editor.artistBox()->setValue(QStringLiteral("人"));
        QVERIFY(wait(editor.pickDo()));
        QCOMPARE(editor.song().audio[0].src, entry.song->audio[0].src);
        QCOMPARE(editor.nameBox()->value(), name.isEmpty() ? QStringLiteral("云端") : name);
        QCOMPARE(editor.artistBox()->value(), QStringLiteral("人"));
        QCOMPARE(editor.currentKind(), MySrcType_e::Webdav);
    }
}

void SongEditorTest::importPicksThePart_data()
{
    QTest::addColumn<QString>("pindex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("page 2 of 3") << "2" << "第2集" << qint64(2000);
    QTest::newRow("page 0") << "0" << "合集" << qint64(300000);
    QTest::newRow("page 4") << "4" << "合集" << qint64(300000);
    QTest::newRow("not a number") << "x" << "合集" << qint64(300000);
}

void SongEditorTest::importPicksThePart()
{
    QFETCH(QString, pindex);
    QFETCH(QString, name);
    QFETCH(qint64, duration);
    ScriptedPopup popup;
    QString asked;
    SongEditorPorts::get().videoInfo = [&asked](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        asked = bvid;
        co_return threeParts(bvid);
    };
    WvnSongEditor editor(nullptr);
    editor.setSrc(QStringLiteral("https://www.example.com/video/bv1xx411c7mD?p=2"));
    editor.setPindex(pindex);
    QVERIFY(wait(editor.importBiliDo()));
    QCOMPARE(asked, QStringLiteral("BV1xx411c7mD"));
    QCOMPARE(editor.srcBox()->value(), QStringLiteral("BV1xx411c7mD"));
    QCOMPARE(editor.nameBox()->value(), name);
    QCOMPARE(editor.artistBox()->value(), QStringLiteral("UP主"));
    QCOMPARE(editor.song().audio[0].info->duration, duration);
    QCOMPARE(popup.toasts(), QStringList{"该视频包含3首歌曲"});

    // a lower-case AU id without a BV or AV id: the prefix upper-cased before the lookup
    QString auAsked;
    SongEditorPorts::get().audioInfo = [&auAsked](QString auid) -> QCoro::Task<std::optional<BiliAudioInfoEntity_c>> {
        auAsked = auid;
        co_return std::nullopt;
    };
    editor.setSrc(QStringLiteral("au12345"));
    QVERIFY(!wait(editor.importBiliDo()));
    QCOMPARE(auAsked, QStringLiteral("AU12345"));
    QCOMPARE(editor.srcBox()->value(), QStringLiteral("AU12345"));
    QCOMPARE(popup.toasts().last(), QStringLiteral("请输入正确的bv号"));
}

void SongEditorTest::staleImportIsDropped()
{
    // the first lookup answers after the second: only the second fills the form
    SongEditorPorts::get().videoInfo = [](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        co_await Clock::sleep(std::chrono::milliseconds(bvid.endsWith(u'A') ? 200 : 100));
        BiliVideoInfoEntity_c v = threeParts(bvid);
        v.title = bvid;
        v.pages.resize(1);
        co_return v;
    };
    ScriptedPopup popup;
    WvnSongEditor editor(nullptr);
    editor.setSrc(QStringLiteral("BV1234567AAA"));
    auto first = editor.importBiliDo();
    editor.setSrc(QStringLiteral("BV1234567BBB"));
    auto second = editor.importBiliDo();
    QVERIFY(editor.importing());
    m_clock->advance(100);
    QVERIFY(wait(std::move(second)));
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("BV1234567BBB"));
    m_clock->advance(100);
    QVERIFY(!wait(std::move(first)));
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("BV1234567BBB"));
    QCOMPARE(editor.srcBox()->value(), QStringLiteral("BV1234567BBB"));
    QCOMPARE(popup.toasts().size(), 1);
    QVERIFY(!editor.importing());
}

void SongEditorTest::importLandsOnItsOwnSource()
{
    // while the lookup runs the user makes another source current: the answer finds the
    // source it was asked for gone from view and writes nothing into the one now shown
    SongEditorPorts::get().videoInfo = [](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        co_await Clock::sleep(std::chrono::milliseconds(100));
        BiliVideoInfoEntity_c v = threeParts(bvid);
        v.pages.resize(1);
        co_return v;
    };
    ScriptedPopup popup;
    WvnSongEditor editor(nullptr);
    editor.setPlugins(WvnPluginSwitches{});
    editor.setKind(MySrcType_e::Bili);
    editor.setSrc(QStringLiteral("BV1xx411c7mD"));
    auto importing = editor.importBiliDo();
    QList<SongAudioSrc_c> sources = editor.song().audio;
    sources << songEditSrc(QStringLiteral("/m/b.flac"), MySrcType_e::Local);
    editor.takeSrcList(sources, 1, {0, -1});
    m_clock->advance(100);
    QVERIFY(!wait(std::move(importing)));
    QVERIFY(!editor.importing());
    QCOMPARE(editor.song().audio[1].info->duration, qint64(-1));
    QCOMPARE(editor.song().audio[0].info->duration, qint64(-1));
    QCOMPARE(editor.nameBox()->value(), QString());
    QVERIFY(popup.toasts().isEmpty());

    // with its source still current the same answer fills the form and that source
    editor.takeSrcList(editor.song().audio, 0, {0, 1});
    auto again = editor.importBiliDo();
    m_clock->advance(100);
    QVERIFY(wait(std::move(again)));
    QCOMPARE(editor.song().audio[0].info->duration, qint64(300000));
    QCOMPARE(editor.song().audio[1].info->duration, qint64(-1));
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("合集"));
}

void SongEditorTest::partChoiceNeedsAPart()
{
    SongEditorPorts::get().videoInfo = [](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        co_return threeParts(bvid);
    };
    // a page no part has leaves nothing chosen: " 确定 " refuses
    BiliPartChoice none(QStringLiteral("BV1xx411c7mD"), 9);
    wait(none.load());
    QVERIFY(!none.canConfirm());
    QVERIFY(!none.confirm());
    QVERIFY(!none.result());
    none.tapPart(1);
    QVERIFY(none.confirm());
    QCOMPARE(none.result()->part.page, qint64(2));
    QCOMPARE(none.result()->owner, QStringLiteral("UP主"));

    // a page handed in is chosen at the start; the editor takes the part's number and title
    SongEditorPorts::get().pickPart = [](QString bvid, std::optional<qint64> page)
        -> QCoro::Task<std::optional<SongEditorPorts::PartPick>> {
        BiliPartChoice choice(bvid, page);
        auto asking = SongEditorPorts::get().videoInfo(bvid);
        choice.setVideo(co_await asking);
        choice.confirm();
        co_return choice.result();
    };
    WvnSongEditor editor(nullptr);
    editor.setSrc(QStringLiteral("av170001"));
    editor.setPindex(QStringLiteral("3"));
    QVERIFY(wait(editor.pickPartDo()));
    QCOMPARE(editor.pindexBox()->value(), QStringLiteral("3"));
    QCOMPARE(editor.nameBox()->value(), QStringLiteral("第3集"));
    QCOMPARE(editor.song().audio[0].info->addInfos, QStringList{"3"});
}

void SongEditorTest::addAndEditThroughTheSongsPage()
{
    SongEditUser user;
    PlaylistStore store;
    store.ports.user = &user;
    store.onInit();
    PlaylistEntity_c local;
    local.name = QStringLiteral("本地");
    local.access = 200;
    QVERIFY(wait(store.localDB_createList(local)));
    PlaylistEntity_c list = wait(store.localDB_getList()).first();
    list.song = {songEditSong(11, QStringLiteral("原有"), {songEditSrc("/m/old.flac", MySrcType_e::Local)})};
    QVERIFY(wait(store.localDB_setSongs(list)));
    list.songAvailable = true;

    m_nav->open(QStringLiteral("/songs"));
    WvnSongsPage page(&store, nullptr, m_nav.get());
    page.setPlaylist(list);
    // each form opened fills itself as a user would and saves
    std::unique_ptr<WvnSongEditor> form;
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name, const QUrl &, const QVariantMap &props) {
        if (name != QStringLiteral("/playlist/addsong") && name != QStringLiteral("/playlist/editsong"))
            return;
        const QVariant argument = props.value(QStringLiteral("routeArgument"));
        QTimer::singleShot(0, [&, name, argument] {
            form = std::make_unique<WvnSongEditor>(m_nav.get());
            form->setEditing(name.endsWith(QStringLiteral("editsong")));
            form->setRouteArgument(argument);
            form->setPlugins(WvnPluginSwitches{});
            if (form->editing()) {
                // meanwhile the list gained a song at the top: the edit still finds its song
                QList<SongEntity_c> songs = page.controller()->list();
                songs.prepend(songEditSong(99, QStringLiteral("插入"), {songEditSrc("/m/in.flac", MySrcType_e::Local)}));
                page.controller()->update_list(songs);
                form->nameBox()->setValue(QStringLiteral("改过的歌"));
            } else {
                form->nameBox()->setValue(QStringLiteral("新歌"));
                form->artistBox()->setValue(QStringLiteral("新人"));
                form->setKind(MySrcType_e::UrlLink);
                form->setSrc(QStringLiteral("https://music.example.com/new.mp3"));
            }
            QVERIFY(form->save());
        });
    });
    QCOMPARE(wait(page.controller()->autoSave([&] { return page.onAddTap(); })),
             std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    settleDatabase();
    auto read = wait(store.load_playList_song(list, false));
    QVERIFY(read);
    QCOMPARE(read->size(), 2);
    QCOMPARE(read->first().name, QStringLiteral("新歌"));
    QCOMPARE(read->first().audio.first().src, QStringLiteral("https://music.example.com/new.mp3"));
    QCOMPARE(read->first().audio.first().info->type, MySrcType_e::UrlLink);

    // edit the old song (row 1 when the form opened)
    const auto &edit = page.songs()->options().onItemEdit;
    QVERIFY(edit && edit->callback);
    const SongEntity_c old = page.controller()->list()[1];
    QCOMPARE(old.name, QStringLiteral("原有"));
    QCOMPARE(wait(page.controller()->autoSave([&]() -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
                 auto editing = (*edit->callback)(old, 1);
                 const bool ok = co_await editing;
                 co_return ok ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
             })),
             std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    settleDatabase();
    read = wait(store.load_playList_song(list, false));
    QVERIFY(read);
    QStringList names;
    for (const SongEntity_c &s : *read)
        names << s.name;
    QCOMPARE(names, (QStringList{"插入", "新歌", "改过的歌"}));
    QCOMPARE(read->last().sid, qint64(11));
    QCOMPARE(read->last().audio.first().src, QStringLiteral("/m/old.flac"));
    store.onClose();
    QVERIFY(wait(WvnDataBase::playlist().clear()));
    QVERIFY(wait(WvnDataBase::song().clear()));
    QVERIFY(wait(WvnDataBase::singletion().clear()));
}

WVN_TEST_MAIN(SongEditorTest)
#include "song_editor_test.moc"
