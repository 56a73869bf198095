// test-label: imports
// The one import core: repeats within a batch and songs the list holds are skipped,
// the notice counts what was added, a cancelled picker or a list that went away takes
// nothing; the local import through its sheet and a WebDAV import from the real server
// into a local playlist, stored and read back from the database.
#include "app/library/local_songs_page.h"
#include "app/playlists/songs_page.h"
#include "app/shell/text_input_page.h"
#include "app/songedit/bili_batch_sheet.h"
#include "app/songedit/bili_collection_sheet.h"
#include "app/songedit/bili_import.h"
#include "app/songedit/bili_star_sheet.h"
#include "app/songedit/bili_up_sheet.h"
#include "app/songedit/bili_video_sheet_view.h"
#include "app/songedit/local_song_picker.h"
#include "app/songedit/song_import.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "manager/bili_ids.h"
#include "manager/net_manager.h"
#include "plugin/bili/bili_plugin.h"
#include "plugin/webdav/webdav_folder_list.h"
#include "plugin/webdav/webdav_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/library/local_library.h"
#include "store/playlists/playlist_ports.h"
#include "store/playlists/playlist_store.h"
#include "support/apache_dav.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Duplicates are told apart by the audio path, so tests reuse one `sid` freely and vary `path`.
// The artist is fixed, and the single source is of the Local type; prepend() swaps that source for
// a WebDAV one where its row asks for it.
SongEntity_c importSong(qint64 sid, const QString &name, const QString &path)
{
    SongEntity_c s(sid, name, QStringLiteral("人"));
    s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
    return s;
}

// Each value is distinct so that a test can tell where a song took it from: the row lasts 90000,
// part 2 lasts 2000; the cover ends in ".jpg", a part's picture ends in "-2". With `parts` 0 the
// row has no pages at all. An `attr` of 9 marks an entry that the favourites import skips as gone.
BiliVideoInfoEntity_c biliRow(const QString &bvid, const QString &title, int parts = 1, qint64 attr = 0)
{
    MySrcImage_c cover;
    cover.src = QStringLiteral("https://img.example.com/") + bvid + QStringLiteral(".jpg");
    BiliVideoInfoEntity_c v(bvid, cover, attr, title, QStringLiteral("UP"), 0, 90000, 1500000000000);
    for (int p = 1; p <= parts; ++p) {
        BiliVideoInfoPagesItem_c part;
        part.page = p;
        part.part = title + QStringLiteral("-P") + QString::number(p);
        part.duration = 1000 * p;
        part.pic.src = QStringLiteral("https://img.example.com/") + bvid + QStringLiteral("-") + QString::number(p);
        v.pages << part;
    }
    return v;
}

// Reduces songs to their names in list order, so one comparison checks content, order and count
// together.
QStringList importNames(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const auto &s : songs)
        out << s.name;
    return out;
}

// Stands in for the account behind the playlist store: not signed in, with -1 as the user id. The
// tests therefore work on local playlists alone.
struct ImportUser : IPlaylistUserPort {
    bool isSignedIn() const override { return false; }
    qint64 uid() const override { return -1; }
};

// A route with a name and nothing else, which is enough for the navigation stack to be opened and
// compared by name.
MyRoutePage_c importRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

// The open sheet's content object of type T.
template<typename T>
T *topSheetAs()
{
    // Gives null both when no sheet is open and when the top one holds another type, so a
    // QTRY_VERIFY on it waits for one particular sheet to come on top. It reads the "sheet"
    // property; the local song picker is found under "picker" instead.
    MySheet *top = MySheets::get().top();
    return top ? qobject_cast<T *>(top->contentProperties().value("sheet").value<QObject *>()) : nullptr;
}

// Listings of `n` rows named prefix1…prefixN, by pages of `page`, each page after
// `ms` on the clock; the page callback may stop them.
QCoro::Task<BiliListPorts::Videos> pagedRows(QString prefix, int n, int page, qint64 ms, BiliListPorts::PageFn onPage)
{
    QList<BiliVideoInfoEntity_c> out;
    while (out.size() < n) {
        co_await Clock::sleep(std::chrono::milliseconds(ms));
        for (int i = 0; i < page && out.size() < n; ++i) {
            // Numbers run on across pages from 1. Those ending in 9 get the attribute of a gone
            // entry: of 41 rows these are 9, 19, 29 and 39, which leaves 37 that a favourites
            // import can add.
            const QString id = prefix + QString::number(out.size() + 1);
            out << biliRow(QStringLiteral("BV") + id, id, 1, id.endsWith(u'9') ? 9 : 0);
        }
        // The callback sees everything gathered so far, after the page was added. Answering false
        // therefore ends the listing but keeps the page that has just come. An empty callback
        // means that nothing can stop it.
        if (onPage && !onPage(out))
            break;
    }
    co_return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of a
// data-driven one, so store, navigation and database tables start afresh every time. The database,
// the WebDAV server and its client store are set up once for the whole class. A slot ending in
// `_data` fills the table for the slot of the same name.
class SongImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void prepend_data();
    void prepend();
    void leadResults();
    void localImportThroughTheSheet();
    void webdavImportFromTheServer();
    void biliRowSongs_data();
    void biliRowSongs();
    void biliImportAction();
    void biliStaleAndClosedLoads();
    void biliBatchIds_data();
    void biliBatchIds();
    void biliBatchPass();
    void biliCollectionSheet();
    void biliBatchSheetClosedEndsThePass();
    void biliBatchPartsAreChosen();
    void biliBatchTextTakesManyLines();
    void biliStarSheet();
    void biliUpSheet();
    void biliUpUploads();

private:
    // A local playlist with one song in the database, and the songs page over it.
    PlaylistEntity_c makeLocalList();
    std::unique_ptr<WvnSongsPage> openPage(const PlaylistEntity_c &list);
    QStringList storedNames(const PlaylistEntity_c &list);

    // The playlist store keeps a plain pointer to this object, so it is declared before `m_store`
    // and thus outlives it when the members are destroyed in reverse order.
    ImportUser m_user;
    std::unique_ptr<PlaylistStore> m_store;
    std::unique_ptr<MyRoute_c> m_nav;
    std::unique_ptr<WebdavStore> m_webdav;
    ApacheDav m_dav;
};

// Prepares what all tests share: the database, the Apache WebDAV server and the client store that
// the network manager reaches through a port. The steps that can fail come first, with the
// server's own error text as the failure message.
void SongImportTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    QString error;
    QVERIFY2(m_dav.start(&error), qPrintable(error));
    // A loopback address, so that requests built on this prefix stay on this machine.
    MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
    WvnNetManager_c::resetForTests();
    m_webdav = std::make_unique<WebdavStore>();
    // The manager gets a plain pointer and the test keeps the ownership, which is why
    // cleanupTestCase() has to take the port back before it frees the store.
    WvnNetManager_c::setWebdavClientsPort(m_webdav.get());
}

void SongImportTest::cleanupTestCase()
{
    // The port is cleared before the store behind it is destroyed; the other way round the network
    // manager would hold a dangling pointer for a moment.
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    m_webdav.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
}

// Popups and sheets are process-wide singletons, so what an earlier test left in them is dropped
// before anything new is built.
void SongImportTest::init()
{
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    m_store = std::make_unique<PlaylistStore>();
    // The user port is set before onInit(), so the store has an account to ask from its first step
    // on.
    m_store->ports.user = &m_user;
    m_store->onInit();
    m_nav = std::make_unique<MyRoute_c>();
    // The Bili settings route is in the table for the star sheet's question about a missing
    // account, whose confirm button leads there.
    m_nav->setRoutes({importRoute("/unknown"), importRoute("/home"), importRoute("/songs"),
                      importRoute("/plugins/bilibiliSetting")});
    m_nav->open(QStringLiteral("/home"));
}

// Takes things down from the outside in: sheets first, then the navigation, then the store, and
// the database last. Pages that tests open hold plain pointers to the store and the navigation;
// being locals of the tests, they are already gone here.
void SongImportTest::cleanup()
{
    MySheets::get().setOverlayReady(false);
    MySheets::get().resetForTests();
    m_nav.reset();
    m_store->onClose();
    m_store.reset();
    // Settling comes after the store has closed and before the tables are emptied, so that work
    // still under way cannot put rows back into a cleared table and show up in the next test.
    settleDatabase();
    QVERIFY(wait(WvnDataBase::singletion().clear()));
    QVERIFY(wait(WvnDataBase::playlist().clear()));
    QVERIFY(wait(WvnDataBase::song().clear()));
}

// Creates the list, reads it back to get the record with its database id, then stores one song
// under it. Taking the first list is enough because cleanup() empties the tables after every test.
PlaylistEntity_c SongImportTest::makeLocalList()
{
    PlaylistEntity_c local;
    local.name = QStringLiteral("本地");
    local.access = 200;
    // QVERIFY leaves its function with a bare `return`, which does not compile in a function that
    // returns a value. The lambda gives it a void function to leave; a failure is recorded, but
    // the code after the lambda still runs.
    [&] { QVERIFY(wait(m_store->localDB_createList(local))); }();
    PlaylistEntity_c list = wait(m_store->localDB_getList()).first();
    list.song = {importSong(11, QStringLiteral("原有"), QStringLiteral("/m/old.flac"))};
    [&] { QVERIFY(wait(m_store->localDB_setSongs(list))); }();
    // Set on the returned copy after the songs were stored, so the page gets a list whose songs
    // are marked as present.
    list.songAvailable = true;
    return list;
}

// The page works on the store and navigation of the running test through plain pointers, so the
// caller has to let it go before cleanup() frees them. A local variable in the test does that.
std::unique_ptr<WvnSongsPage> SongImportTest::openPage(const PlaylistEntity_c &list)
{
    m_nav->open(QStringLiteral("/songs"));
    auto page = std::make_unique<WvnSongsPage>(m_store.get(), nullptr, m_nav.get());
    page->setPlaylist(list);
    return page;
}

// Reads the songs back through the store instead of asking the page, so it checks what was really
// saved. A failed read gives a marker name, which keeps it apart from a list that is stored but
// empty.
QStringList SongImportTest::storedNames(const PlaylistEntity_c &list)
{
    settleDatabase();
    const auto read = wait(m_store->load_playList_song(list, false));
    return read ? importNames(*read) : QStringList{"<unreadable>"};
}

// The list always starts with the one song "old" at "/old". `after` gives the names from top to
// bottom and `added` the count that the import must return; a row where both agree shows that the
// notice would count correctly.
void SongImportTest::prepend_data()
{
    QTest::addColumn<QStringList>("batch"); // "name=path"
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("added");
    QTest::newRow("new songs go on top in order") << QStringList{"x=/x", "y=/y"} << QStringList{"x", "y", "old"} << 2;
    QTest::newRow("a song the list holds is skipped") << QStringList{"again=/old", "y=/y"} << QStringList{"y", "old"} << 1;
    QTest::newRow("a repeat within the batch is skipped") << QStringList{"x=/x", "x2=/x"} << QStringList{"x", "old"} << 1;
    QTest::newRow("nothing new") << QStringList{"again=/old"} << QStringList{"old"} << 0;
    // a WebDAV file is its connection and path, however its locator is written
    QTest::newRow("WebDAV files by connection and path")
        << QStringList{"w=dav:{\"type\":\"myid\",\"path\":\"/a.mp3\"}7",
                       "w2=dav:{ \"path\" : \"/a.mp3\", \"type\" : \"myid\" }7",
                       "other=dav:{\"type\":\"myid\",\"path\":\"/a.mp3\"}8",
                       "b=dav:{\"type\":\"myid\",\"path\":\"/b.mp3\"}7"}
        << QStringList{"w", "other", "b", "old"} << 3;
}

// Every song, the one already in the list included, is made with id 5. Equal ids must not count as
// a repeat, and the closing check on the ids shows that the import hands out new ones.
void SongImportTest::prepend()
{
    QFETCH(QStringList, batch);
    QFETCH(QStringList, after);
    QFETCH(int, added);
    QList<SongEntity_c> list{importSong(5, QStringLiteral("old"), QStringLiteral("/old"))};
    QList<SongEntity_c> songs;
    for (const QString &b : batch) {
        // Takes everything after the first '=', so the path may contain further '=' characters.
        const QString path = b.section(u'=', 1);
        SongEntity_c song = importSong(5, b.section(u'=', 0, 0), path);
        // The "dav:" mark is cut off and the rest becomes the locator: a JSON object followed by
        // the connection number. "w" and "w2" differ in key order and spaces but both name
        // "/a.mp3" on 7, so one is dropped; "other" has the same path on 8 and stays.
        if (path.startsWith(QStringLiteral("dav:")))
            song.audio = {SongAudioSrc_c(path.mid(4), SongAudioSrcInfo_c(MySrcType_e::Webdav))};
        songs << song;
    }
    QCOMPARE(SongImport::prepend(list, songs), qsizetype(added));
    QCOMPARE(importNames(list), after);
    QSet<qint64> sids;
    for (const auto &s : list)
        sids.insert(s.sid);
    QCOMPARE(sids.size(), list.size()); // each added copy has an id of its own
}

// Follows the lead from the picker's answer to the notice and the returned behaviour. `None`
// leaves the list unsaved, `SaveAndUpdate` asks for storing, and the notice appears for any
// answer, even one that adds nothing.
void SongImportTest::leadResults()
{
    auto ctl = WvnPlaylistSongs::makeController({importSong(1, QStringLiteral("old"), QStringLiteral("/old"))});
    ScriptedPopup popup;
    using Songs = std::optional<QList<SongEntity_c>>;
    // Makes a picker that answers at once. An empty optional means the user cancelled; a list
    // means a confirmed choice, and the two must lead to different notices.
    const auto giving = [](Songs songs) {
        return [songs]() -> QCoro::Task<Songs> { co_return songs; };
    };
    QCOMPARE(wait(SongImport::lead(ctl.get(), giving(std::nullopt))), std::optional(MyListCtrlBehavior_e::None));
    QVERIFY(popup.shown().isEmpty()); // a cancelled picker says nothing
    // "again" has another name but the path of "old", so it is recognised and nothing is added.
    // The notice still comes, with 0, unlike after a cancelled picker.
    QCOMPARE(wait(SongImport::lead(ctl.get(), giving(QList<SongEntity_c>{importSong(1, "again", "/old")}))),
             std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加0首歌曲"));
    // "a2" repeats the path of "a" within the batch, so three picked songs give two added ones.
    // The first of the two repeats is the one kept.
    QCOMPARE(wait(SongImport::lead(ctl.get(), giving(QList<SongEntity_c>{importSong(1, "a", "/a"), importSong(1, "b", "/b"),
                                                                           importSong(1, "a2", "/a")}))),
             std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加2首歌曲"));
    QCOMPARE(importNames(ctl->list()), (QStringList{"a", "b", "old"}));

    // the list goes away while the picker is open: nothing is written anywhere
    auto gone = WvnPlaylistSongs::makeController({});
    // A QPointer turns null by itself when the controller is destroyed, so the import can notice
    // this after the picker returns. Here the picker itself destroys the controller, which puts
    // the loss exactly between the question and the answer.
    QPointer<WvnSongListStore> watched(gone.get());
    auto late = [&gone]() -> QCoro::Task<Songs> {
        gone.reset();
        co_return QList<SongEntity_c>{importSong(1, "z", "/z")};
    };
    QCOMPARE(wait(SongImport::lead(watched, late)), std::optional(MyListCtrlBehavior_e::None));

    // a drive pick of folders only: nothing added, and the notice says so
    const SongImport::Pickers saved = SongImport::Pickers::get();
    SongImport::Pickers::get().baiduPan = []() -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        MyDirEntity_c folder;
        folder.name = QStringLiteral("文件夹");
        co_return QList<MyDirEntity_c>{folder};
    };
    // Installing fills the table of add entries, from which the lead is then fetched the way the
    // songs page's add menu would, by its entry number.
    SongImport::installLeads(nullptr);
    const auto drive = WvnSongsAddPorts::get().leads.value(int(WvnSongsAddEntry_e::LeadBaiduPan));
    QVERIFY(drive);
    // Remembers how many notices there were, so the check below sees the new ones alone and also
    // proves that there was exactly one.
    const int shown = int(popup.shown().size());
    QCOMPARE(wait(drive(*ctl)), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(popup.shown().mid(shown), QStringList{"success:『去重』成功添加0首歌曲"});
    SongImport::Pickers::get() = saved;
}

// Drives the whole way of a local import: lead, picker sheet, merge, save, and the song count in
// the store's lists. The lead is suspended while the sheet is open, so the test acts as the user
// before it waits for the result.
void SongImportTest::localImportThroughTheSheet()
{
    LocalLibrary library;
    // The second song has the path of the one that makeLocalList() stores, "/m/old.flac", under
    // another name and id. It is the one that must be skipped.
    library.localSongsList.song = {importSong(1000000, QStringLiteral("本地一"), QStringLiteral("/m/one.flac")),
                                   importSong(1000001, QStringLiteral("原有副本"), QStringLiteral("/m/old.flac")),
                                   importSong(1000002, QStringLiteral("本地二"), QStringLiteral("/m/two.flac"))};
    // The leads get a pointer to this test's own library, so the table is cleared at the end,
    // before the library goes out of scope.
    SongImport::installLeads(nullptr, &library);
    const PlaylistEntity_c list = makeLocalList();
    auto page = openPage(list);
    MySheets::get().setOverlayReady(true);
    const auto lead = WvnSongsAddPorts::get().leads.value(int(WvnSongsAddEntry_e::LeadLocal));
    QVERIFY(lead);
    // autoSave() stores the list when the lead answers `SaveAndUpdate`. The task is kept and not
    // awaited yet, because it cannot end before the picker is confirmed further down.
    auto running = page->controller()->autoSave([&] { return lead(*page->controller()); });
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->title(), QStringLiteral("选择本地歌曲"));
    auto *picker = qobject_cast<LocalSongPicker *>(sheet->contentProperties().value("picker").value<QObject *>());
    QVERIFY(picker);
    QVERIFY(picker->multiple());
    QVERIFY(!picker->enableCheckLoadInfo());
    // Ticking from the bottom up makes the chosen order differ from the library's order: 2, 1, 0
    // with the copy dropped gives "本地二", "本地一", and then the old song below.
    for (int row : {2, 1, 0})
        picker->tap(row);
    picker->confirm();
    QCOMPARE(wait(std::move(running)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    // the copy of a song the list holds is skipped; the chosen order is kept on top
    QCOMPARE(storedNames(list), (QStringList{"本地二", "本地一", "原有"}));
    // the lists show the new count at once, after the import and after a removal
    const auto keptCount = [this, pid = list.pid] {
        for (const PlaylistEntity_c &l : std::as_const(m_store->lists_local))
            if (l.pid == pid)
                return l.song_num;
        // A value no real count can have, so a list that has vanished from the store does not pass
        // for an empty one.
        return qint64(-1);
    };
    QCOMPARE(keptCount(), 3);
    // The spy is attached after the import, so what it records comes from the removal alone.
    QSignalSpy told(m_store.get(), &PlaylistStore::listsLocalChanged);
    // Row 0 is "本地二", the song on top after the import. Two songs remain, in the database and in
    // the store's count.
    auto removing = page->controller()->autoSave([&] { return page->removeChecked({0}); });
    QCOMPARE(wait(std::move(removing)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(storedNames(list), (QStringList{"本地一", "原有"}));
    QCOMPARE(keptCount(), 2);
    QVERIFY(!told.isEmpty());
    WvnSongsAddPorts::get().leads.clear();
}

// Puts real files on the server, lists them through the folder code and feeds that listing to the
// import. Only the picker's user interface is replaced, so names, paths and connection are those a
// user's choice would carry.
void SongImportTest::webdavImportFromTheServer()
{
    WebdavEntity_c r;
    r.id = 21;
    r.name = QStringLiteral("导入");
    r.link = m_dav.davUrl();
    r.username = ApacheDav::user;
    r.passwd = ApacheDav::password;
    QVERIFY(wait(m_webdav->getClientByInfo(r)));
    QVERIFY(m_dav.putFile(QStringLiteral("import/甲.mp3"), "a"));
    QVERIFY(m_dav.putFile(QStringLiteral("import/乙.flac"), "b"));
    QVERIFY(m_dav.putFile(QStringLiteral("import/sub/丙.mp3"), "c"));
    // Lists the connection's root first, then opens the folder by its row. The row is searched by
    // name since the server's root may hold other entries; -1 stands for not found.
    WebdavFolderList folders(r);
    QVERIFY(wait(folders.init()));
    int row = -1;
    for (int i = 0; i < folders.store().count(); ++i)
        if (folders.store().list()[i].name == QStringLiteral("import"))
            row = i;
    QVERIFY(row >= 0);
    QVERIFY(wait(folders.openFolder(row)));
    // the user ticks every entry, the sub-folder too, and twice the same file
    QList<MyDirEntity_c> ticked = folders.store().list();
    ticked << ticked.last();
    SongImport::Pickers::get().webdav = [ticked]() -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        co_return ticked;
    };
    SongImport::installLeads(nullptr);
    const auto lead = WvnSongsAddPorts::get().leads.value(int(WvnSongsAddEntry_e::LeadWebdav));
    QVERIFY(lead);
    const PlaylistEntity_c list = makeLocalList();
    auto page = openPage(list);
    ScriptedPopup popup;
    QCOMPARE(wait(page->controller()->autoSave([&] { return lead(*page->controller()); })),
             std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加2首歌曲"));
    settleDatabase();
    const auto read = wait(m_store->load_playList_song(list, false));
    QVERIFY(read);
    QCOMPARE(read->size(), 3);
    QCOMPARE(read->first().audio.first().info->type, MySrcType_e::Webdav);
    QStringList paths;
    // New songs go on top, so the first two rows are the imported ones and the third is the song
    // that was there before.
    for (int i = 0; i < 2; ++i)
        paths << WebdavSrc_c::fromString(read->at(i).audio.first().src).info->path;
    QCOMPARE(paths, (QStringList{"/import/甲.mp3", "/import/乙.flac"})); // the folder's order, kept
    SongImport::Pickers::get().webdav = {};
    WvnSongsAddPorts::get().leads.clear();
}

// One row for each way a kind of import builds its song. The expected values point to their
// source: 1000 and 2000 are part durations, 90000 is that of the row; "BV1-1" and "BV1-2" are part
// pictures, "BV1.jpg" is the cover.
void SongImportTest::biliRowSongs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("created");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("pic");
    const qint64 t = 1500000000000;
    using K = BiliImportKind_e;
    QTest::newRow("favourites: the first part") << int(K::Star) << 1 << "v-P1" << "UP" << qint64(1000) << t << "1" << "BV1-1";
    QTest::newRow("uploader: the row") << int(K::Up) << 1 << "v" << "UP" << qint64(90000) << t << "1" << "BV1.jpg";
    QTest::newRow("uploader, no part: page 1") << int(K::Up) << 0 << "v" << "UP" << qint64(90000) << t << "1" << "BV1.jpg";
    QTest::newRow("collection: the looked-up video's uploader and time")
        << int(K::Collection) << 1 << "v" << "看的UP" << qint64(90000) << qint64(42) << "1" << "BV1.jpg";
    QTest::newRow("batch, page 2 of 3: the part's picture") << int(K::Batch) << 3 << "v-P2" << "UP" << qint64(2000) << t << "2"
                                                            << "BV1-2";
    QTest::newRow("batch, one part: the cover") << int(K::Batch) << 1 << "v-P1" << "UP" << qint64(1000) << t << "1" << "BV1.jpg";
}

void SongImportTest::biliRowSongs()
{
    QFETCH(int, kind);
    QFETCH(int, parts);
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(qint64, duration);
    QFETCH(qint64, created);
    QFETCH(QString, page);
    QFETCH(QString, pic);
    // Given for every kind, not for collections alone, so the other rows also prove that they
    // leave the looked-up uploader and time unused.
    BiliVideoInfoEntity_c lookedUp = biliRow(QStringLiteral("BVlook"), QStringLiteral("look"));
    lookedUp.own = QStringLiteral("看的UP");
    lookedUp.created_time = 42;
    const auto k = BiliImportKind_e(kind);
    // Only a batch names a page: 2 when the video has several parts, otherwise 1. The other kinds
    // pass nothing and settle the page themselves.
    const SongEntity_c song = BiliImport::rowSong(k, biliRow(QStringLiteral("BV1"), QStringLiteral("v"), parts), &lookedUp,
                                                  k == BiliImportKind_e::Batch ? std::optional<qint64>(parts > 1 ? 2 : 1)
                                                                               : std::nullopt);
    QCOMPARE(song.name, name);
    QCOMPARE(song.info.name, name);
    QCOMPARE(song.artist, artist);
    QCOMPARE(song.info.duration, std::optional(duration));
    QCOMPARE(song.info.created_time, std::optional(created));
    // The song made from a row has no id yet. It gets one of its own when it is added to a list.
    QCOMPARE(song.sid, qint64(-1));
    QCOMPARE(song.audio.size(), 1);
    // The source holds the video id alone; the page goes separately into `addInfos` as text. Two
    // parts of one video therefore share `src` and differ in the page.
    QCOMPARE(song.audio[0].src, QStringLiteral("BV1"));
    QCOMPARE(song.audio[0].info->type, MySrcType_e::Bili);
    QCOMPARE(song.audio[0].info->duration, duration);
    QCOMPARE(song.audio[0].info->addInfos, QStringList{page});
    QVERIFY2(song.icon.src.endsWith(pic), qPrintable(song.icon.src));
}

void SongImportTest::biliImportAction()
{
    auto ctl = WvnPlaylistSongs::makeController({});
    ScriptedPopup popup;
    // favourites: a gone entry is skipped; the ticked order is the order on top; a row
    // unticked and ticked again goes last; two rows for one part add one song
    BiliVideoSheet sheet(BiliImportKind_e::Star);
    // Row 1 carries the attribute of a gone entry, and rows 0 and 3 are the same video under
    // different titles, so skipping and merging are both seen in one import.
    const QList<BiliVideoInfoEntity_c> rows{biliRow("BVa", "a"), biliRow("BVgone", "gone", 1, 9), biliRow("BVb", "b"),
                                            biliRow("BVa", "a again")};
    QVERIFY(wait(sheet.load([rows](BiliVideoSheet &) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        co_return rows;
    })));
    QCOMPARE(sheet.ticked(), (QList<int>{0, 1, 2, 3}));
    // Toggled twice, row 0 leaves the ticks and returns at their end: 1, 2, 3, 0. Row 1 is gone, 2
    // gives "b", 3 gives "a again", and 0 is now the repeat and is dropped, which leaves two
    // songs.
    sheet.toggle(0);
    sheet.toggle(0);
    QVERIFY(sheet.importInto(*ctl));
    QVERIFY(sheet.isClosed());
    QCOMPARE(importNames(ctl->list()), (QStringList{"b-P1", "a again-P1"}));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『忽略失效|去重』成功添加2首歌曲"));

    // everything already there: still imported (the action ran), the notice counts 0
    BiliVideoSheet again(BiliImportKind_e::Collection);
    QVERIFY(wait(again.load([rows](BiliVideoSheet &) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        co_return QList<BiliVideoInfoEntity_c>{rows[2]};
    })));
    QVERIFY(again.importInto(*ctl));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加0首"));
    // nothing ticked: not imported, nothing said
    BiliVideoSheet none(BiliImportKind_e::Up);
    QVERIFY(!none.importInto(*ctl));
    QCOMPARE(ctl->list().size(), 2);
}

// Sleeps end when the manual clock is advanced, so the order in which two loads finish is decided
// by the test and does not depend on real time.
void SongImportTest::biliStaleAndClosedLoads()
{
    ManualClock clock;
    Clock::install(&clock);
    // Builds a loader that answers after `ms`. It asks progress() after the wait, as a paged
    // listing does, and gives an empty list when told to stop.
    const auto slow = [](qint64 ms, QString title) {
        return [ms, title](BiliVideoSheet &sheet) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
            co_await Clock::sleep(std::chrono::milliseconds(ms));
            // a stopped load gives what it has
            if (!sheet.progress(1))
                co_return QList<BiliVideoInfoEntity_c>{};
            co_return QList<BiliVideoInfoEntity_c>{biliRow(QStringLiteral("BV") + title, title)};
        };
    };
    // the uploader sheet's shared list: a newer load wins over an older one still running
    BiliVideoSheet shared(BiliImportKind_e::Up);
    auto older = shared.load(slow(300, QStringLiteral("old")));
    auto newer = shared.load(slow(100, QStringLiteral("new")));
    // At 100 the newer load ends and fills the rows. The further 200 bring the clock to 300, where
    // the older one ends; it has to report false and leave the rows alone, although it came last.
    clock.advance(100);
    QVERIFY(wait(std::move(newer)));
    clock.advance(200);
    QVERIFY(!wait(std::move(older)));
    QCOMPARE(shared.rows().first().title, QStringLiteral("new"));

    // a sheet closed while its load runs takes nothing
    BiliVideoSheet closing(BiliImportKind_e::Star);
    auto running = closing.load(slow(100, QStringLiteral("late")));
    // The close falls between the start of the load and its answer. The load still runs to its
    // end, but its rows are not taken.
    closing.close();
    clock.advance(100);
    QVERIFY(!wait(std::move(running)));
    QVERIFY(closing.rows().isEmpty());
    Clock::install(nullptr);
}

// Each line of the text gives at most one id, and a line without one gives no row. The prefix is
// accepted in small letters and written as "BV", while the case of the rest is kept.
void SongImportTest::biliBatchIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("CR LF lines, a line without an id dropped")
        << "BV1xx411c7mD\r\nnothing\r\nbv1yy411c7mE" << QStringList{"BV1xx411c7mD", "BV1yy411c7mE"};
    QTest::newRow("an AV number and a BV id: the BV id") << "av170001 BV1xx411c7mD" << QStringList{"BV1xx411c7mD"};
    QTest::newRow("two BV ids: the first") << "BV1aa411c7mD BV1bb411c7mD" << QStringList{"BV1aa411c7mD"};
    // The expected id comes from the same conversion, so this row checks that a lone AV number is
    // converted, not the conversion itself.
    QTest::newRow("an AV number alone is converted") << "av170001" << QStringList{BiliIds::av2bv(170001)};
    // Repeats are kept at this stage, so each pasted line has its row; the import into the list
    // drops them later.
    QTest::newRow("the same id twice: two rows") << "BV1xx411c7mD\nBV1xx411c7mD" << QStringList{"BV1xx411c7mD", "BV1xx411c7mD"};
}

void SongImportTest::biliBatchIds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QCOMPARE(BiliBatchImport::readIds(text), ids);
}

// Takes one batch through several passes: paused, continued, run again for a failed row, and
// closed. Each request takes 50 on the manual clock and is followed by the pause between requests,
// so every step of a pass can be stopped at a known point.
void SongImportTest::biliBatchPass()
{
    ManualClock clock;
    Clock::install(&clock);
    QStringList asked;
    // Held by reference in the lookup, so clearing the set later makes the same video answer in a
    // following pass.
    QSet<QString> failing{QStringLiteral("BVfail")};
    BiliBatchImport batch([&](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        asked << bvid;
        co_await Clock::sleep(std::chrono::milliseconds(50));
        if (failing.contains(bvid))
            co_return std::nullopt;
        co_return biliRow(bvid, bvid, 3);
    });
    batch.setIds({QStringLiteral("BVone"), QStringLiteral("BVfail"), QStringLiteral("BVtwo"), QStringLiteral("BVone")});
    // The first request goes out at once, before the clock moves, so the pause below falls in the
    // middle of it.
    auto pass = batch.loadPass();
    QCOMPARE(batch.pauseText(), QStringLiteral(" 暂停 "));
    // pausing during the first request: its row is filled and the pass ends before the next
    batch.pauseTap();
    // A tap cannot break off a running request, so the state first says that a stop is wanted. It
    // turns to `Stop` when the answer has been taken and the pass ends.
    QCOMPARE(batch.state(), BiliBatchImport::State_e::ShouldToStop);
    QCOMPARE(batch.pauseText(), QStringLiteral(" 继续 "));
    clock.advance(50);
    clock.advance(BiliBatchImport::pauseMs);
    wait(std::move(pass));
    QCOMPARE(batch.state(), BiliBatchImport::State_e::Stop);
    QCOMPARE(asked, QStringList{"BVone"});
    // A loaded video starts with its first part chosen, even when it has three.
    QCOMPARE(batch.selections()[0], QList<qint64>{1});
    QVERIFY(!batch.loading());

    // continued: the unloaded rows load; the failed one stays unloaded
    batch.pauseTap();
    for (int i = 0; i < 3; ++i) {
        QTRY_COMPARE(asked.size(), 2 + i);
        clock.advance(50);
        clock.advance(BiliBatchImport::pauseMs);
    }
    QTRY_COMPARE(batch.state(), BiliBatchImport::State_e::Stop);
    // The fourth request repeats the first id: each row is looked up for itself, even when an
    // equal one is already loaded.
    QCOMPARE(asked, (QStringList{"BVone", "BVfail", "BVtwo", "BVone"}));
    QVERIFY(batch.selections()[1].isEmpty());
    QCOMPARE(batch.rows()[1].title, QString());

    // a later pass asks again for the failed row only
    failing.clear();
    batch.pauseTap();
    QTRY_COMPARE(asked.size(), 5);
    QCOMPARE(asked.last(), QStringLiteral("BVfail"));
    // closing the sheet ends the pass: the answer is not taken
    batch.close();
    clock.advance(50);
    QTRY_COMPARE(batch.state(), BiliBatchImport::State_e::Stop);
    QVERIFY(batch.selections()[1].isEmpty());

    // the chosen parts of the loaded rows, in row order; the repeated video adds once
    batch.choose(2, {3, 1});
    const PlaylistEntity_c list = makeLocalList();
    auto page = openPage(list);
    ScriptedPopup popup;
    // importInto() changes the list in memory; running it inside autoSave() and answering
    // `SaveAndUpdate` gets the result stored, so that it can be read back from the database.
    QCOMPARE(wait(page->controller()->autoSave([&]() -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
                 batch.importInto(*page->controller());
                 co_return MyListCtrlBehavior_e::SaveAndUpdate;
             })),
             std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加3首歌曲"));
    QCOMPARE(storedNames(list), (QStringList{"BVone-P1", "BVtwo-P3", "BVtwo-P1", "原有"}));
    QVERIFY(batch.imported());
    Clock::install(nullptr);
}

// Tests the collection sheet through its input field: reading an id from loose text, two fetches
// that overlap, the import of a single part, and a close while a fetch runs.
void SongImportTest::biliCollectionSheet()
{
    ManualClock clock;
    Clock::install(&clock);
    const SongEditorPorts saved = SongEditorPorts::get();
    // the video has two parts and a collection of one other video
    SongEditorPorts::get().videoInfo = [](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        // The id chooses the delay, so the fetch started first can be made to end last.
        co_await Clock::sleep(std::chrono::milliseconds(bvid.startsWith(QStringLiteral("BV1slow")) ? 300 : 100));
        BiliVideoInfoEntity_c v = biliRow(bvid, bvid, 2);
        v.own = QStringLiteral("合集UP");
        // Values that differ from those of a plain row, so the stored song shows that uploader and
        // time came from the looked-up video.
        v.created_time = 77;
        co_return v;
    };
    const PlaylistEntity_c list = makeLocalList();
    auto page = openPage(list);
    MySheets::get().setOverlayReady(true);
    auto running = page->controller()->autoSave([&] { return BiliCollectionSheet::show(page->controller()); });
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("导入bili视频合集"));
    auto *sheet = qobject_cast<BiliCollectionSheet *>(
        MySheets::get().top()->contentProperties().value("sheet").value<QObject *>());
    QVERIFY(sheet);
    ScriptedPopup popup;
    sheet->input()->setValue(QStringLiteral("no id here"));
    // Without an id in the text the fetch answers false after the notice, and no lookup is
    // started.
    QVERIFY(!wait(sheet->fetchDo()));
    QCOMPARE(popup.toasts(), QStringList{"请输入正确的AV号或BV号"});
    // a slow fetch overtaken by a newer one leaves the newer one's rows
    sheet->input()->setValue(QStringLiteral(" bv1slow411c7 "));
    auto slow = sheet->fetchDo();
    // The field is rewritten with the id found before the lookup answers: spaces are removed and
    // the prefix is in capitals.
    QCOMPARE(sheet->input()->value(), QStringLiteral("BV1slow411c7"));
    // With the spaces inside it removed the text reads "bv1fast411c7m". An id is "BV" and ten more
    // characters, so the last "m" is left out.
    sheet->input()->setValue(QStringLiteral("看这个 bv1 fas t411c7m"));
    auto fast = sheet->fetchDo();
    QCOMPARE(sheet->input()->value(), QStringLiteral("BV1fast411c7"));
    clock.advance(100);
    QVERIFY(wait(std::move(fast)));
    // The clock now stands at 300, where the overtaken fetch ends. It answers false, and the rows
    // remain those of the newer one.
    clock.advance(200);
    QVERIFY(!wait(std::move(slow)));
    QCOMPARE(sheet->rows().size(), 2);
    QCOMPARE(sheet->rows()[0].toMap()["pLabel"].toString(), QStringLiteral("P1"));
    QCOMPARE(sheet->sheet().ticked(), (QList<int>{0, 1}));
    // Takes the tick from the first part, so the import adds part 2 alone; the stored page "2"
    // confirms that it is the part's number and not its place among the ticks.
    sheet->toggle(0);
    sheet->importTap();
    QCOMPARE(wait(std::move(running)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加1首"));
    settleDatabase();
    const auto read = wait(m_store->load_playList_song(list, false));
    QVERIFY(read);
    QCOMPARE(importNames(*read), (QStringList{"BV1fast411c7-P2", "原有"}));
    QCOMPARE(read->first().artist, QStringLiteral("合集UP"));
    QCOMPARE(read->first().info.created_time, std::optional<qint64>(77));
    QCOMPARE(read->first().audio.first().info->addInfos, QStringList{"2"});

    // a sheet closed while its fetch runs: nothing imported, the answer dropped
    auto again = page->controller()->autoSave([&] { return BiliCollectionSheet::show(page->controller()); });
    QTRY_VERIFY(MySheets::get().top());
    auto *second = qobject_cast<BiliCollectionSheet *>(
        MySheets::get().top()->contentProperties().value("sheet").value<QObject *>());
    second->input()->setValue(QStringLiteral("BV1xx411c7mD"));
    auto late = second->fetchDo();
    MySheets::get().close(MySheets::get().top());
    QCOMPARE(wait(std::move(again)), std::optional(MyListCtrlBehavior_e::None));
    // Lets the pending lookup run out while the ports and the clock it sleeps on are still in
    // place. Both are taken away right after.
    clock.advance(100);
    wait(std::move(late));
    SongEditorPorts::get() = saved;
    Clock::install(nullptr);
}

// Opens the batch sheet over a list and closes it during the first of three requests. The pass
// belongs to the sheet, so it has to end with it.
void SongImportTest::biliBatchSheetClosedEndsThePass()
{
    ManualClock clock;
    Clock::install(&clock);
    QStringList asked;
    const auto lookup = [&asked](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        asked << bvid;
        co_await Clock::sleep(std::chrono::milliseconds(50));
        co_return biliRow(bvid, bvid, 2);
    };
    auto ctl = WvnPlaylistSongs::makeController({});
    MySheets::get().setOverlayReady(true);
    auto showing = BiliBatchSheet::showOver(ctl.get(), QStringLiteral("BV1aa411c7mD\r\nBV1bb411c7mD\nBV1cc411c7mD"), lookup);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("导入多个Bili歌曲"));
    auto *sheet = qobject_cast<BiliBatchSheet *>(MySheets::get().top()->contentProperties().value("sheet").value<QObject *>());
    QVERIFY(sheet);
    // The sheet reads the text after a short delay, so no request is made before the clock has
    // passed it.
    clock.advance(BiliBatchSheet::readDelayMs);
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(sheet->rows().size(), 3); // the empty piece between CR and LF has no id
    QVERIFY(sheet->loading());
    sheet->importTap(); // busy while the pass runs
    QVERIFY(MySheets::get().top());
    // closed by a tap outside: the running request's answer is not taken, no next one starts
    MySheets::get().top()->dismiss();
    QCOMPARE(wait(std::move(showing)), std::optional(MyListCtrlBehavior_e::None));
    // Moves the time past the answer and the pause after it, then runs the event loop, which gives
    // a pass that had not ended the chance to send its second request. The single entry in `asked`
    // shows that it did not.
    clock.advance(50);
    clock.advance(BiliBatchImport::pauseMs);
    QCoreApplication::processEvents();
    QCOMPARE(asked, QStringList{"BV1aa411c7mD"});
    QVERIFY(ctl->list().isEmpty());
    Clock::install(nullptr);
}

void SongImportTest::biliBatchPartsAreChosen()
{
    ManualClock clock;
    int asked = 0;
    const auto lookup = [&asked](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
        ++asked;
        co_await Clock::sleep(std::chrono::milliseconds(50));
        // The last letter chooses the number of parts: three for the first id, one for the second,
        // so one row offers a choice and the other does not.
        co_return biliRow(bvid, bvid, bvid.endsWith(u'D') ? 3 : 1);
    };
    auto ctl = WvnPlaylistSongs::makeController({});
    BiliBatchSheet sheet(ctl.get(), QStringLiteral("BV1aa411c7mD\nBV1bb411c7mE"), lookup);
    // Both spies are attached before start(), so they also see the reset that makes the rows.
    // After it the view should get changes of single rows, since another reset would lose the
    // scroll position.
    QSignalSpy resets(sheet.rowsModel(), &QAbstractItemModel::modelReset);
    QSignalSpy rowChanges(sheet.rowsModel(), &QAbstractItemModel::dataChanged);
    auto starting = sheet.start();
    clock.advance(BiliBatchSheet::readDelayMs);
    for (int i = 0; i < 2; ++i) {
        QTRY_COMPARE(asked, i + 1);
        clock.advance(50);
        clock.advance(BiliBatchImport::pauseMs);
    }
    wait(std::move(starting));
    QVERIFY(!sheet.loading());
    // rows reach the list one by one: it is made once and keeps its place while it fills
    QCOMPARE(resets.count(), 1);
    QVERIFY(rowChanges.count() >= 2);
    // `pages` lists the chosen parts in their order, and `tag` gives the number chosen out of the
    // number there are.
    QCOMPARE(sheet.rows()[0].pages, QStringLiteral("[1]"));
    QCOMPARE(sheet.rows()[0].tag, QStringLiteral("1/3"));
    QVERIFY(sheet.rows()[0].hasParts);

    // the part sheet: ticks in the order tapped; P1 let go, P3 then P2 chosen
    QStringList titles;
    // Plays the user in the part sheet: taps the given indexes, which count from 0, and confirms.
    // A tap on a ticked part lets it go, and one on a free part puts it at the end.
    const auto choosing = [&titles](QList<int> taps) {
        return [&titles, taps](BiliBatchParts *parts, QString title) -> QCoro::Task<> {
            titles << title;
            for (int t : taps)
                parts->tap(t);
            parts->confirm();
            co_return;
        };
    };
    // Starting from part 1: tapping index 2 gives 1, 3; index 0 lets part 1 go and leaves 3; index
    // 1 gives 3, 2.
    QVERIFY(wait(sheet.chooseParts(0, choosing({2, 0, 1}))));
    QCOMPARE(titles, QStringList{"BV1aa411c7mD"});
    QCOMPARE(sheet.rows()[0].pages, QStringLiteral("[3, 2]"));
    QCOMPARE(sheet.rows()[0].tag, QStringLiteral("2/3"));
    // every tick let go: the first part alone
    QVERIFY(wait(sheet.chooseParts(0, choosing({2, 1}))));
    QCOMPARE(sheet.rows()[0].pages, QStringLiteral("[1]"));
    QVERIFY(wait(sheet.chooseParts(0, choosing({2, 1}))));
    // closed without " 确定 ": nothing changes
    const auto closing = [](BiliBatchParts *parts, QString) -> QCoro::Task<> {
        // The tap would have let part 1 go. Since the ticks are worked on apart from the row until
        // they are confirmed, cancelling leaves 1, 3, 2 in place.
        parts->tap(0);
        parts->cancel();
        co_return;
    };
    QVERIFY(!wait(sheet.chooseParts(0, closing)));
    QCOMPARE(sheet.rows()[0].pages, QStringLiteral("[1, 3, 2]"));
    // " 导入 ": the video's parts in the order chosen, then the next video
    ScriptedPopup popup;
    sheet.importTap();
    QCOMPARE(importNames(ctl->list()), (QStringList{"BV1aa411c7mD-P1", "BV1aa411c7mD-P3", "BV1aa411c7mD-P2", "BV1bb411c7mE-P1"}));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加4首歌曲"));
}

void SongImportTest::biliBatchTextTakesManyLines()
{
    // the ids page holds as many lines as pasted: no line count confirms it
    MyRoute_c nav;
    nav.setRoutes({importRoute(QStringLiteral("/songs")), importRoute(QStringLiteral("/global/textInput"))});
    nav.open(QStringLiteral("/songs"));
    TextInputPageArg_c *arg = nullptr;
    // Connected before the sheet is asked for, because the page is pushed within show() itself.
    // The argument object is caught here so that the test can build the text page around it by
    // hand.
    connect(&nav, &MyRoute_c::pushed, this, [&arg](const QString &, const QUrl &, const QVariantMap &props) {
        arg = qobject_cast<TextInputPageArg_c *>(props.value(QStringLiteral("routeArgument")).value<QObject *>());
    });
    auto ctl = WvnPlaylistSongs::makeController({});
    MySheets::get().setOverlayReady(true);
    auto showing = BiliBatchSheet::show(ctl.get(), &nav);
    QVERIFY(arg);
    // An unset line limit means that no number of lines confirms the text by itself; the user has
    // to do so.
    QVERIFY(!arg->maxLines());
    TextInputPage page(&nav);
    page.setRouteArgument(QVariant::fromValue<QObject *>(arg));
    // an empty text keeps the page; a confirmed one closes it and only it
    ScriptedPopup popup;
    page.confirm();
    QCOMPARE(popup.toasts(), QStringList{"请分行输入bv号"});
    QCOMPARE(nav.currentRoute(), QStringLiteral("/global/textInput"));
    arg->bindStr()->setValue(QStringList(30, QStringLiteral("BV1aa411c7mD")).join(u'\n'));
    // With "/songs" on top the confirm must leave the stack as it is, since closing the current
    // page would take away the wrong one. After back() the text page is on top again and the same
    // confirm closes it.
    nav.open(QStringLiteral("/songs")); // another page over it: the confirm closes nothing else
    page.confirm();
    QCOMPARE(nav.stackNames(), (QStringList{"/songs", "/global/textInput", "/songs"}));
    nav.back();
    page.confirm();
    QCOMPARE(nav.currentRoute(), QStringLiteral("/songs"));
    // The batch sheet follows once the text page has closed; dismissing it without an import makes
    // the whole action answer `None`.
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->dismiss();
    QCOMPARE(wait(std::move(showing)), std::optional(MyListCtrlBehavior_e::None));
}

// Goes from the account question over the folder list to a folder's videos and the import, all on
// replaced list ports. The folder sheet stays open over several folders, so its result has to
// remember whether any of them was imported.
void SongImportTest::biliStarSheet()
{
    ManualClock clock;
    Clock::install(&clock);
    const BiliListPorts saved = BiliListPorts::get();
    BiliListPorts &ports = BiliListPorts::get();
    // Read by the account port at each call, so one change of the flag turns the unbound user into
    // a bound one.
    bool bound = false;
    QStringList asked;
    ports.account = [&bound]() -> QCoro::Task<std::optional<BiliUserInfo_c>> {
        if (!bound)
            co_return std::nullopt;
        BiliUserInfo_c me;
        me.mid = 42;
        co_return me;
    };
    ports.starFolders = [&asked](QString mid) -> QCoro::Task<std::optional<QList<BiliStarFolderEntity_c>>> {
        asked << QStringLiteral("folders:") + mid;
        BiliStarFolderEntity_c a;
        a.id = 1;
        a.title = QStringLiteral("收藏A");
        a.intro = QStringLiteral("介绍");
        // The folder list says 30 while the folder's own record says 41. The number of rows that
        // arrive shows which of the two the listing was started with.
        a.mediaCount = 30;
        BiliStarFolderEntity_c b;
        b.id = 2;
        b.title = QStringLiteral("收藏B");
        co_return QList<BiliStarFolderEntity_c>{a, b};
    };
    // the folder's record is asked again: folder 1 has grown, folder 2 is gone
    ports.starFolder = [](QString id) -> QCoro::Task<std::optional<BiliStarFolderEntity_c>> {
        if (id != QStringLiteral("1"))
            co_return std::nullopt;
        BiliStarFolderEntity_c f;
        f.id = 1;
        f.title = QStringLiteral("收藏A新");
        f.mediaCount = 41;
        co_return f;
    };
    ports.starVideos = [](BiliStarFolderEntity_c f, BiliListPorts::PageFn onPage) {
        return pagedRows(QStringLiteral("f"), int(f.mediaCount), BiliPlugin_c::starPageSize, 500, std::move(onPage));
    };
    ScriptedPopup popup;
    MySheets::get().setOverlayReady(true);

    // no bound account: the question, and " 前往 " leads to the account page
    auto unbound = BiliStarSheet::show(nullptr, m_nav.get());
    QTRY_VERIFY(MySheets::get().top() && MySheets::get().top()->kind() == MySheet::Kind::Alert);
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("请先绑定Bili账号"));
    QCOMPARE(MySheets::get().top()->textConfirm(), QStringLiteral(" 前往 "));
    QVERIFY(asked.isEmpty());
    MySheets::get().top()->confirm();
    QCOMPARE(wait(std::move(unbound)), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(m_nav->currentRoute(), QStringLiteral("/plugins/bilibiliSetting"));

    bound = true;
    const PlaylistEntity_c list = makeLocalList();
    auto page = openPage(list);
    auto running = page->controller()->autoSave([&] { return BiliStarSheet::show(page->controller(), m_nav.get()); });
    QTRY_VERIFY(topSheetAs<BiliStarSheet>());
    auto *star = topSheetAs<BiliStarSheet>();
    QTRY_COMPARE(star->folders().size(), 2);
    // The folders were asked for once, with the id of the bound account, and not at all while no
    // account was bound.
    QCOMPARE(asked, QStringList{"folders:42"});

    // a folder's sheet: the fresh record on top, 41 entries in three pages in the
    // loading box, all ticked; " 导入 " skips the gone ones and stores the rest
    star->tapFolder(0);
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    auto *view = topSheetAs<BiliVideoSheetView>();
    QCOMPARE(view->headerTitle(), QStringLiteral("收藏A新"));
    QVERIFY(view->loading());
    QVERIFY(popup.shown().contains(QStringLiteral("loading:正在加载...")));
    // Each step of 500 lets one page through: 20, 40, and then 41 rows, where the listing ends.
    for (int i = 0; i < 3; ++i)
        clock.advance(500);
    QTRY_COMPARE(view->rows().size(), 41);
    QCOMPARE(view->sheet()->ticked().size(), 41);
    QCOMPARE(view->rows()[0].toMap()["title"].toString(), QStringLiteral("f1-P1"));
    view->importTap();
    QTRY_COMPARE(topSheetAs<BiliStarSheet>(), star); // the folder list stays open
    QTRY_VERIFY(star->imported());
    // 41 rows less the four gone ones, 9, 19, 29 and 39.
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『忽略失效|去重』成功添加37首歌曲"));

    // " 中止 ": the page under way ends the listing with what it gathered, all ticked
    star->tapFolder(0);
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    view = topSheetAs<BiliVideoSheetView>();
    // The first page has arrived when the load is stopped. The second is already under way and is
    // kept when it comes, so the sheet shows 40 rows and the third page is not asked for.
    clock.advance(500);
    view->sheet()->abortLoad();
    clock.advance(500);
    QTRY_COMPARE(view->rows().size(), 40);
    QCOMPARE(view->sheet()->ticked().size(), 40);
    // Closed without an import, so these 40 rows leave no trace in the list.
    MySheets::get().close(MySheets::get().top());
    // a folder whose record no longer comes: an empty list; closed without importing
    star->tapFolder(1);
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    view = topSheetAs<BiliVideoSheetView>();
    QTRY_VERIFY(!view->loading());
    QVERIFY(view->rows().isEmpty());
    MySheets::get().close(MySheets::get().top());
    QTRY_COMPARE(topSheetAs<BiliStarSheet>(), star);
    MySheets::get().close(MySheets::get().top());
    // the earlier import still counts
    QCOMPARE(wait(std::move(running)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    const QStringList stored = storedNames(list);
    // The 37 imported songs and the one the list began with, which is still at the bottom.
    QCOMPARE(stored.size(), 38);
    QCOMPARE(stored.first(), QStringLiteral("f1-P1"));
    QVERIFY(!stored.contains(QStringLiteral("f9-P1")));
    QCOMPARE(stored.last(), QStringLiteral("原有"));
    BiliListPorts::get() = saved;
    Clock::install(nullptr);
}

namespace {
// The uploader id is the number that the test types into the sheet, and the total agrees with the
// two rows that the video port gives for each folder.
BiliUpFolderEntity_c upFolder(qint64 id, BiliUpFolderType_e type, const QString &name)
{
    BiliUpFolderEntity_c f;
    f.id = id;
    f.mid = 12345;
    f.type = type;
    f.name = name;
    f.total = 2;
    return f;
}
} // namespace

void SongImportTest::biliUpSheet()
{
    ManualClock clock;
    Clock::install(&clock);
    const BiliListPorts saved = BiliListPorts::get();
    BiliListPorts &ports = BiliListPorts::get();
    // Held by reference in the port, so the same uploader can first answer and then fail.
    bool foldersFail = false;
    QList<qint64> foldersAsked;
    ports.upFolders = [&](qint64 mid) -> QCoro::Task<std::optional<QList<BiliUpFolderEntity_c>>> {
        foldersAsked << mid;
        if (foldersFail)
            co_return std::nullopt;
        co_return QList<BiliUpFolderEntity_c>{upFolder(7, BiliUpFolderType_e::Season, QStringLiteral("合集")),
                                              upFolder(8, BiliUpFolderType_e::Series, QStringLiteral("列表"))};
    };
    ports.upInfo = [](qint64 mid) -> QCoro::Task<std::optional<BiliUpInfoEntity_c>> {
        co_return BiliUpInfoEntity_c{mid, QStringLiteral("UP主")};
    };
    // the season answers slowly, the series fast
    ports.upFolderVideos = [](BiliUpInfoEntity_c, BiliUpFolderEntity_c f) -> QCoro::Task<BiliListPorts::Videos> {
        const bool season = f.type == BiliUpFolderType_e::Season;
        // Both listings fit in one page, so each ends after a single wait: the season after 300,
        // the series after 100. No page callback is passed, so a closed sheet does not stop them,
        // and the late answer really arrives.
        auto listing = pagedRows(season ? QStringLiteral("season") : QStringLiteral("series"), 2, 30, season ? 300 : 100, {});
        co_return co_await listing;
    };
    ScriptedPopup popup;
    auto ctl = WvnPlaylistSongs::makeController({});
    MySheets::get().setOverlayReady(true);
    auto running = BiliUpSheet::show(ctl.get());
    QTRY_VERIFY(topSheetAs<BiliUpSheet>());
    auto *up = topSheetAs<BiliUpSheet>();

    up->input()->setValue(QStringLiteral("没有数字"));
    // Text without a digit ends in the notice and false; the recorded requests further down start
    // with the valid id, so nothing was asked for this one.
    QVERIFY(!wait(up->leadTapDo()));
    QCOMPARE(popup.toasts(), QStringList{"请输入正确的bili用户uid"});
    // a pasted link gives its first run of digits
    up->setMode(int(BiliUpSheet::Mode_e::Folders));
    up->input()->setValue(QStringLiteral("https://space.example.com/12345?spm=6"));
    // The digits end at the '?', so the "6" later in the link is not joined to the id.
    QVERIFY(wait(up->leadTapDo()));
    QCOMPARE(up->input()->value(), QStringLiteral("12345"));
    QCOMPARE(foldersAsked, QList<qint64>{12345});
    QCOMPARE(up->folders().size(), 2);
    QCOMPARE(up->folders()[1].toMap()["lead"].toString(), QStringLiteral("2: "));
    // a listing that gives nothing keeps the earlier folders
    foldersFail = true;
    // The action itself still answers true; the failure is told by the notice, and the two folders
    // from before remain.
    QVERIFY(wait(up->leadTapDo()));
    QCOMPARE(popup.toasts().last(), QStringLiteral("加载失败"));
    QCOMPARE(up->folders().size(), 2);

    // the season's sheet closed before its videos came; the series' sheet opened on the
    // shared list: the season's late answer never writes into it
    auto season = up->tapFolderDo(0);
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    MySheets::get().close(MySheets::get().top());
    QVERIFY(!wait(std::move(season)));
    auto series = up->tapFolderDo(1);
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    auto *view = topSheetAs<BiliVideoSheetView>();
    clock.advance(100);
    QTRY_COMPARE(view->rows().size(), 2);
    // Brings the clock to 300 and runs the event loop, so the season's rows would be there by now
    // if they were taken. The first title still belongs to the series.
    clock.advance(200);
    QCoreApplication::processEvents();
    QCOMPARE(view->rows()[0].toMap()["title"].toString(), QStringLiteral("series1"));
    QCOMPARE(view->rows()[0].toMap()["lead"].toString(), QStringLiteral("1: "));
    view->importTap();
    QVERIFY(wait(std::move(series)));
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加2首歌曲"));
    // the uploader sheet stays; a second folder closed without importing changes nothing
    QCOMPARE(topSheetAs<BiliUpSheet>(), up);
    auto again = up->tapFolderDo(1);
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    MySheets::get().close(MySheets::get().top());
    QVERIFY(!wait(std::move(again)));
    clock.advance(100); // its load ends unseen
    QCoreApplication::processEvents();
    MySheets::get().close(MySheets::get().top());
    // The last folder was closed without an import, but the series before it was imported, and
    // that decides the answer of the whole sheet.
    QCOMPARE(wait(std::move(running)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(importNames(ctl->list()), (QStringList{"series1", "series2"}));
    BiliListPorts::get() = saved;
    Clock::install(nullptr);
}

// Without a change of mode the sheet goes straight to the uploader's videos. An import there
// closes both sheets, while a plain close of the video sheet leads back to the uploader sheet.
void SongImportTest::biliUpUploads()
{
    ManualClock clock;
    Clock::install(&clock);
    const BiliListPorts saved = BiliListPorts::get();
    QList<int> pagesAsked;
    BiliListPorts::get().upCreated = [&pagesAsked](qint64 mid, int maxPages, BiliListPorts::PageFn onPage)
        -> QCoro::Task<BiliListPorts::Videos> {
        // Records the page limit that the sheet passes, so the test can check that each listing
        // was asked for with 15.
        pagesAsked << maxPages;
        // Stands for a listing that fails before it has any row, which differs from an uploader
        // with an empty list.
        if (mid == 404)
            co_return std::nullopt;
        auto listing = pagedRows(QStringLiteral("up"), 3, BiliPlugin_c::upPageSize, 1000, std::move(onPage));
        co_return co_await listing;
    };
    ScriptedPopup popup;
    auto ctl = WvnPlaylistSongs::makeController({});
    MySheets::get().setOverlayReady(true);
    // twice: the second time every song is there already, and it still counts as imported
    for (const qsizetype added : {3, 0}) {
        auto running = BiliUpSheet::show(ctl.get());
        QTRY_VERIFY(topSheetAs<BiliUpSheet>());
        auto *up = topSheetAs<BiliUpSheet>();
        up->input()->setValue(QStringLiteral(" 777 "));
        up->leadTap();
        QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
        QCOMPARE(MySheets::get().top()->title(), QStringLiteral("导入B站UP的视频"));
        clock.advance(1000);
        auto *view = topSheetAs<BiliVideoSheetView>();
        QTRY_COMPARE(view->sheet()->ticked().size(), 3);
        view->importTap();
        // both sheets close
        QCOMPARE(wait(std::move(running)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
        QVERIFY(!MySheets::get().top());
        // The second round adds nothing, yet it answers `SaveAndUpdate` just the same; the
        // difference is seen in the count of the notice.
        QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』成功添加%1首歌曲").arg(added));
    }
    QCOMPARE(importNames(ctl->list()), (QStringList{"up1", "up2", "up3"}));
    QCOMPARE(pagesAsked, (QList<int>{15, 15}));
    // an uploader whose first page fails: the notice, an empty list
    auto running = BiliUpSheet::show(ctl.get());
    QTRY_VERIFY(topSheetAs<BiliUpSheet>());
    topSheetAs<BiliUpSheet>()->input()->setValue(QStringLiteral("404"));
    topSheetAs<BiliUpSheet>()->leadTap();
    QTRY_VERIFY(topSheetAs<BiliVideoSheetView>());
    QTRY_COMPARE(popup.toasts(), QStringList{"加载失败"});
    // After the failure both sheets have to be closed by hand, one after the other. With no import
    // in between, the answer is `None`.
    MySheets::get().close(MySheets::get().top());
    QTRY_VERIFY(topSheetAs<BiliUpSheet>());
    MySheets::get().close(MySheets::get().top());
    QCOMPARE(wait(std::move(running)), std::optional(MyListCtrlBehavior_e::None));
    BiliListPorts::get() = saved;
    Clock::install(nullptr);
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the code that moc
// makes for it is included at the end.
WVN_TEST_MAIN(SongImportTest)
#include "song_import_test.moc"
