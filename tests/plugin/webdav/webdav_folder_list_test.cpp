// test-label: webdav
#include "support/test_support.h"
#include "support/wait.h"

#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "plugin/webdav/webdav_folder_list.h"
#include "plugin/webdav/webdav_store.h"
#include "plugin/webdav/webdav_upload.h"
#include "quillon/manager/popup.h"
#include "quillon/util/url.h"
#include "fakes/fake_service.h"
#include "fakes/fake_webdav.h"
#include "support/apache_dav.h"
#include "support/file_fixture.h"
#include "support/media_fixture.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

namespace {

// Runs the WebDAV folder list, the store, the upload run and the net manager's access lookup
// against a live Apache server, with a fake service standing in for the oversized answer. A test
// makes a connection record, hands it to the store, opens folders through a WebdavFolderList, then
// checks both the rows shown and the files on the server. The Apache server, the store and the
// temporary directory are shared by the whole run and keep what earlier tests left, so each test
// needs connection ids and a top folder of its own.
WebdavEntity_c connection(qint64 id, const QString &link, const QString &pem = {})
{
    WebdavEntity_c r;
    r.id = id;
    r.name = QStringLiteral("测试");
    r.link = link;
    r.username = ApacheDav::user;
    r.passwd = ApacheDav::password;
    // Empty unless the caller passes a certificate, which means no pin; of the connections made
    // here, just id 22 has one.
    r.selfSignedCertPEM = pem;
    return r;
}

// Flattens the rows to text so that one compare covers order, names and song info. A row with a
// song becomes name|song|artist, and an empty artist leaves the last bar in place, as in
// "x.mp3|x|"; folders and other files give the bare name.
QStringList rowNames(const OutDriveFolderList &list)
{
    QStringList out;
    for (const MyDirEntity_c &e : list.store().list())
        out << e.name + (e.song ? u'|' + e.song->name + u'|' + e.song->artist : QString());
    return out;
}

// Gives the first row of that name, or -1. Rows move whenever the list reloads, so callers look a
// name up again before each operation; those that index with the result need the name to be
// present.
int rowOf(const OutDriveFolderList &list, const QString &name)
{
    for (int i = 0; i < list.store().count(); ++i)
        if (list.store().list()[i].name == name)
            return i;
    return -1;
}

// Stands in for the two upload steps that would supply lyrics and cover art, so the result depends
// on the given bytes alone. Every song gets the same cover.
UploadSteps uploadSteps(QByteArray cover)
{
    UploadSteps s;
    s.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return QList<LyricEntity_c>(); };
    // A lambda's captures live in the closure, not in the coroutine frame. This body never
    // suspends and QCoro tasks start at once, so the cover is read while the closure still exists;
    // adding a co_await before the read would make its lifetime matter.
    s.coverBytes = [cover](SongEntity_c) -> QCoro::Task<std::optional<QByteArray>> { co_return cover; };
    return s;
}

} // namespace

// Qt Test runs these slots in declaration order, with initTestCase once before them, init before
// each test and cleanupTestCase at the end.
class WebdavFolderListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void listsWithSongInfo();
    void renameCreateRemove();
    void uploadWritesFilesInfoAndCovers();
    void headersForBasicAndDigest();
    void mpvPlaysPinnedDigestOverTls();
    void subfolderChangesShowAfterGoingUp();
    void targetsTakenBeforeTheAwait();
    void listingSaysWhatIsWrong();

private:
    ApacheDav m_dav;
    QTemporaryDir m_dir;
    // A pointer, so that the store can be built after the net manager is reset and dropped while
    // the rest of the fixture still exists.
    std::unique_ptr<WebdavStore> m_store;
};

void WebdavFolderListTest::initTestCase()
{
    // Turned on before the server starts. The TLS address is used by the mpv test; the others go
    // over plain http.
    m_dav.enableTls();
    QString error;
    QVERIFY2(m_dav.start(&error), qPrintable(error));
    // records the test did not make are asked of a service that is not there
    MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
    WvnNetManager_c::resetForTests();
    m_store = std::make_unique<WebdavStore>();
    // The net manager gets a raw pointer and finds connections by id through it, so the store has
    // to stay alive for as long as it is registered.
    WvnNetManager_c::setWebdavClientsPort(m_store.get());
    // No sound device or window is needed, and the untimed null output lets audio run faster than
    // real time. Set here, before a test builds its engine.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}, {"vo", "null"}});
}

void WebdavFolderListTest::cleanupTestCase()
{
    // Unregistered before the store is destroyed; the other way round the net manager would hold a
    // dangling pointer.
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
}

void WebdavFolderListTest::init()
{
    // The popup is shared by the whole process, so its text is cleared to keep a test from
    // matching a message left by an earlier one.
    MyPopup::get().resetForTests();
}

// Writes a song-info file by hand beside the audio files, with a repeated record and a foreign
// address in it, then checks which record each listed file ends up with.
void WebdavFolderListTest::listsWithSongInfo()
{
    const WebdavEntity_c r = connection(7, m_dav.davUrl());
    QVERIFY(wait(m_store->getClientByInfo(r)));
    QVERIFY(m_dav.putFile(QStringLiteral("lib/晴天.mp3"), "a"));
    QVERIFY(m_dav.putFile(QStringLiteral("lib/晴天.flac"), "b"));
    QVERIFY(m_dav.putFile(QStringLiteral("lib/plain.ogg"), "c"));
    QVERIFY(m_dav.putFile(QStringLiteral("lib/notes.txt"), "d"));
    QVERIFY(m_dav.putFile(QStringLiteral("lib/evil.mp3"), "e"));
    QVERIFY(m_dav.putFile(QStringLiteral("lib/sub/x.mp3"), "f"));
    const auto stored = [](const QString &name, const QString &artist, const QString &path) {
        SongEntity_c s(-1, name, artist);
        s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Webdav))};
        return s;
    };
    const QList<SongEntity_c> info = {
        stored("旧", "", WebdavStore::locatorText(7, "/lib/晴天.mp3")),
        stored("晴天（现场）", "周杰伦", WebdavStore::locatorText(7, "/lib/晴天.mp3")), // the later one wins
        // a song-info file may name another server: it is not believed
        stored("evil", "x", WebdavStore::locatorText(7, "https://evil.test/evil.mp3")),
    };
    QVERIFY(m_dav.putFile(QStringLiteral("lib/.wavenest/info.json"), SongEntity_c::listToJsonUtf8(info)));

    WebdavFolderList list(r);
    QVERIFY(wait(list.init()));
    // Row 0 relies on no folder sorting ahead of "lib". This slot is declared first, so folders of
    // later tests, such as "h", are not there yet.
    QCOMPARE(rowOf(list, "lib"), 0);
    QVERIFY(wait(list.openFolder(0)));
    QCOMPARE(list.folderPath(), QStringLiteral("/lib/"));
    // Folders come first, then files by name. The winning record names only 晴天.mp3, yet 晴天.flac
    // shows it too: the match ignores the extension. Files without a usable record take their base
    // name and no artist, and notes.txt is no song at all.
    QCOMPARE(rowNames(list), (QStringList{".wavenest", "sub", "evil.mp3|evil|", "notes.txt", "plain.ogg|plain|",
                                          "晴天.flac|晴天（现场）|周杰伦", "晴天.mp3|晴天（现场）|周杰伦"}));
    const MyDirEntity_c evil = list.store().list()[rowOf(list, "evil.mp3")];
    // The source is built from the folder that was listed, not from the foreign address in the
    // record.
    QCOMPARE(WebdavSrc_c::fromString(evil.song->audio.first().src).info->path, QStringLiteral("/lib/evil.mp3"));
    // The records were written with id -1; a listed song still carries an id from 1000000 up, the
    // range the upload tests use for their songs as well.
    QVERIFY(evil.song->sid >= 1000000);
    // a folder without a song-info file lists names only
    QVERIFY(wait(list.openFolder(rowOf(list, "sub"))));
    QCOMPARE(rowNames(list), QStringList{"x.mp3|x|"});
}

void WebdavFolderListTest::renameCreateRemove()
{
    const WebdavEntity_c r = connection(8, m_dav.davUrl());
    QVERIFY(wait(m_store->getClientByInfo(r)));
    QVERIFY(m_dav.putFile(QStringLiteral("rn/a.mp3"), "a"));
    QVERIFY(m_dav.putFile(QStringLiteral("rn/b.mp3"), "b"));
    QVERIFY(m_dav.putFile(QStringLiteral("rn/dir/c.mp3"), "c"));
    SongEntity_c known(-1, "A", "");
    known.audio = {SongAudioSrc_c(WebdavStore::locatorText(8, "/rn/a.mp3"), SongAudioSrcInfo_c(MySrcType_e::Webdav))};
    QVERIFY(m_dav.putFile(QStringLiteral("rn/.wavenest/info.json"), SongEntity_c::listToJsonUtf8({known})));
    WebdavFolderList list(r);
    QVERIFY(wait(list.init()));
    QVERIFY(wait(list.openFolder(rowOf(list, "rn"))));

    // hostile names are refused before anything is sent
    for (const QString &bad : {QStringLiteral(".."), QStringLiteral("x/y"), QStringLiteral("a\\b"), QStringLiteral(".")}) {
        // Each name is tried for both a new folder and a rename; the check after the loop shows
        // that a.mp3 is still where it was.
        QVERIFY(!wait(list.createDir(bad)));
        QVERIFY(!wait(list.renameEntry(list.store().list()[rowOf(list, "a.mp3")], "a.mp3", bad)));
    }
    QVERIFY(m_dav.davExists("rn/a.mp3"));

    QVERIFY(wait(list.createDir(QStringLiteral("新 文件夹"))));
    QVERIFY(m_dav.davExists(QStringLiteral("rn/新 文件夹")));
    // renaming a song file moves its song-info record with it; a taken name is refused
    QVERIFY(!wait(list.renameEntry(list.store().list()[rowOf(list, "a.mp3")], "a.mp3", "b.mp3")));
    QVERIFY(wait(list.renameEntry(list.store().list()[rowOf(list, "a.mp3")], "a.mp3", "甲.mp3")));
    QVERIFY(m_dav.davExists(QStringLiteral("rn/甲.mp3")));
    // Read from the server's disk instead of the list, so this proves that the rename rewrote the
    // stored record: /rn/a.mp3 became /rn/甲.mp3.
    const auto info = SongEntity_c::listFromJsonStr(QString::fromUtf8(m_dav.davFile("rn/.wavenest/info.json")));
    QCOMPARE(WebdavSrc_c::fromString(info->first().audio.first().src).info->path, QStringLiteral("/rn/甲.mp3"));
    // Renaming a folder takes its content along, so c.mp3 is looked for under the new name.
    QVERIFY(wait(list.renameEntry(list.store().list()[rowOf(list, "dir")], "dir", "目录")));
    QVERIFY(m_dav.davExists(QStringLiteral("rn/目录/c.mp3")));

    // removal: the present one goes; the list is reloaded
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(list, "b.mp3") >= 0, 20000);
    // The row is looked up in the same expression because the renames before it reload the list
    // and may have moved it.
    const auto done = wait(list.removeChecked({rowOf(list, "b.mp3")}));
    QCOMPARE(done, std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QVERIFY(!m_dav.davExists("rn/b.mp3"));
    QCOMPARE(rowOf(list, "b.mp3"), -1);
}

// Uploads two local files in one run, then follows them three ways: the bytes on the server, the
// song-info file written beside them, and the names a folder list shows for them.
void WebdavFolderListTest::uploadWritesFilesInfoAndCovers()
{
    const WebdavEntity_c r = connection(9, m_dav.davUrl());
    QVERIFY(wait(m_store->getClientByInfo(r)));
    const QString one = m_dir.path() + "/one.mp3", two = m_dir.path() + "/two.mp3";
    writeTestFile(one, "first song");
    writeTestFile(two, "second song");
    // A name with path separators. The cover's file name drops the slashes, so "../../逃出" becomes
    // "....逃出" and stays inside the icon folder, while the song info keeps the name as given. The
    // audio file is named after the local file, one.mp3.
    SongEntity_c a(1000000, QStringLiteral("../../逃出"), QStringLiteral("歌手"));
    a.audio = {SongAudioSrc_c(one, SongAudioSrcInfo_c(MySrcType_e::Local))};
    SongEntity_c b(1000001, QString(), QString());
    b.audio = {SongAudioSrc_c(two, SongAudioSrcInfo_c(MySrcType_e::Local))};
    int ends = 0;
    // begin returns at once and the upload goes on in the event loop. The end callback writes to a
    // local by reference, so the test has to wait for it before returning. The folder has no
    // trailing slash here; files still land inside it.
    QVERIFY(WebdavUploadRun::begin(r, QStringLiteral("/up/新"), {a, b}, [&ends] { ++ends; }, uploadSteps("PNGDATA")));
    // a second upload while one runs is refused
    QVERIFY(!WebdavUploadRun::begin(r, QStringLiteral("/up/"), {a}, {}));
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("请等待正在上传的歌曲上传完成"));
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 30000);
    QVERIFY(!m_store->runningUpload());

    QCOMPARE(m_dav.davFile(QStringLiteral("up/新/one.mp3")), QByteArray("first song"));
    QCOMPARE(m_dav.davFile(QStringLiteral("up/新/two.mp3")), QByteArray("second song"));
    // covers by the song's name made one segment; a song without a name takes its file's
    QCOMPARE(m_dav.davFile(QStringLiteral("up/新/.wavenest/icon/....逃出")), QByteArray("PNGDATA"));
    QCOMPARE(m_dav.davFile(QStringLiteral("up/新/.wavenest/icon/two")), QByteArray("PNGDATA"));
    const auto info = SongEntity_c::listFromJsonStr(QString::fromUtf8(m_dav.davFile("up/新/.wavenest/info.json")));
    QVERIFY(info);
    QCOMPARE(info->size(), 2);
    QCOMPARE(info->first().name, QStringLiteral("../../逃出"));
    QCOMPARE(info->first().artist, QStringLiteral("歌手"));
    const SongAudioSrc_c &src = info->first().audio.first();
    QCOMPARE(src.info->type, MySrcType_e::Webdav);
    QCOMPARE(WebdavSrc_c::fromString(src.src).info->path, QStringLiteral("/up/新/one.mp3"));
    // The stored hash is the MD5 of the file's bytes in lower-case hex. A missing hash becomes an
    // empty string, which fails the compare instead of dereferencing an empty optional.
    QCOMPARE(src.info->hash_md5.value_or(QString()), QString::fromLatin1(QCryptographicHash::hash("first song", QCryptographicHash::Md5).toHex()));
    QCOMPARE(WebdavSrc_c::fromString(info->first().icon.src).info->path, QStringLiteral("/up/新/.wavenest/icon/....逃出"));

    // the folder lists the songs under their stored names
    WebdavFolderList list(r);
    QVERIFY(wait(list.init()));
    QVERIFY(wait(list.openFolder(rowOf(list, "up"))));
    QVERIFY(wait(list.openFolder(rowOf(list, "新"))));
    QVERIFY(rowNames(list).contains(QStringLiteral("one.mp3|../../逃出|歌手")));
}

void WebdavFolderListTest::headersForBasicAndDigest()
{
    // a "#" in the name: the Digest answer is made for the URI the request sends
    QVERIFY(m_dav.putFile(QStringLiteral("h/a b#1.mp3"), "basic"));
    // The same path in the Digest area with other content, so the body read back tells which of
    // the two answered.
    QVERIFY(m_dav.putDigestFile(QStringLiteral("h/a b#1.mp3"), "digest"));
    QVERIFY(wait(m_store->getClientByInfo(connection(11, m_dav.davUrl()))));
    QVERIFY(wait(m_store->getClientByInfo(connection(12, m_dav.digestUrl()))));
    for (const qint64 id : {11, 12}) {
        // The source names its connection by id, with the path given apart; the clients for 11 and
        // 12 were registered just above.
        const auto access = wait(WvnNetManager_c::getWebdavAccess(
            WebdavSrc_c(QString::number(id), WebdavSrcInfo_c(MySrcType_e::MyId, QStringLiteral("/h/a b#1.mp3")))));
        QVERIFY(access);
        const std::optional<QString> auth = access->headers.value("authorization");
        QVERIFY(auth);
        QVERIFY(auth->startsWith(id == 11 ? "Basic " : "Digest "));
        // the headers open the file as the engine would ask for it
        QNetworkAccessManager nam;
        // The manager is new in each pass, so nothing it remembers from the Basic request can help
        // the Digest one; the header set by hand has to be enough.
        QNetworkRequest req{QUrl(access->url)};
        req.setRawHeader("Authorization", auth->toLatin1());
        QNetworkReply *reply = nam.get(req);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->readAll(), QByteArray(id == 11 ? "basic" : "digest"));
        delete reply;
    }
    // a full address on another server gets the address alone
    const auto foreign = wait(WvnNetManager_c::getWebdavAccess(
        WebdavSrc_c("11", WebdavSrcInfo_c(MySrcType_e::MyId, QStringLiteral("https://elsewhere.test/a.mp3")))));
    QVERIFY(foreign);
    // Connection 11 does have credentials, so an empty header list shows that they are withheld
    // from another host, not that there were none to send.
    QVERIFY(foreign->headers.list().isEmpty());
}

// Plays a generated tone through the real engine from a server whose certificate is trusted only
// by its pin, with Digest credentials on top.
void WebdavFolderListTest::mpvPlaysPinnedDigestOverTls()
{
    const QString song = m_dir.path() + "/tone.mp3";
    QVERIFY(makeMedia(song, toneInput(1) + QStringList{"-c:a", "libmp3lame"}));
    QVERIFY(m_dav.putDigestFile(QStringLiteral("tls/tone.mp3"), fileBytes(song)));
    const QString share = m_dav.tlsOrigin() + QStringLiteral("/digest/");
    // unpinned: the self-signed server is refused, nothing to play
    QVERIFY(!wait(m_store->getClientByInfo(connection(21, share))));
    // The failed check left no client for id 21, so asking for access by that id yields nothing
    // either.
    QVERIFY(!wait(WvnNetManager_c::getWebdavAccess(WebdavSrc_c("21", WebdavSrcInfo_c(MySrcType_e::MyId, "/tls/tone.mp3")))));

    // A new id, so that nothing kept from the refused connection 21 plays a part.
    QVERIFY(wait(m_store->getClientByInfo(connection(22, share, QString::fromLatin1(m_dav.certPem())))));
    const auto access = wait(WvnNetManager_c::getWebdavAccess(
        WebdavSrc_c("22", WebdavSrcInfo_c(MySrcType_e::MyId, QStringLiteral("/tls/tone.mp3")))));
    QVERIFY(access);
    // The engine opens its own TLS connection, so the pinned certificate has to be available to it
    // as a CA file for this address.
    QVERIFY(!WvnNetManager_c::tlsCaFileFor(access->url).isEmpty());
    MpvEngine engine;
    QVERIFY(engine.isValid());
    // Attached before open, since a spy records only signals sent after it was made.
    QSignalSpy durations(&engine, &MpvEngine::durationReport);
    QSignalSpy done(&engine, &MpvEngine::completedReport);
    // mpv reports errors as negative numbers, so zero and above count as success.
    QVERIFY(wait(engine.open(access->url, access->headers)) >= 0);
    QVERIFY(wait(engine.play()) >= 0);
    // The empty check comes first because last() needs an element. A duration above 500 shows that
    // the engine read the media and did not merely accept the address.
    QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty() && durations.last().first().toLongLong() > 500, 30000);
    wait(engine.dispose());
    // the server saw the pinned connection authorised
    const auto authorised = [](const QStringList &log) {
        // "20" right after the path matches status 200 as well as 206, the answer to a range
        // request.
        return !log.filter(QStringLiteral("GET /digest/tls/tone.mp3 20")).filter(QStringLiteral(" dav")).isEmpty();
    };
    const QStringList log = m_dav.waitLog(authorised);
    // Tested again on the returned lines, so that a failure prints the log it was judged by.
    QVERIFY2(authorised(log), qPrintable(log.join(u'\n')));
}

// What a refresh, a removal or an upload in a subfolder leaves is what the folder shows
// when it is left and opened again; a removal also takes the song's record out of the
// song-info file, so the file counts as gone when it is uploaded again.
void WebdavFolderListTest::subfolderChangesShowAfterGoingUp()
{
    const WebdavEntity_c r = connection(31, m_dav.davUrl());
    // Only the record is given to the store here; the client is built from it when an operation
    // first needs one.
    m_store->set_list_my({r});
    const QString one = m_dir.path() + "/sub-one.mp3";
    writeTestFile(one, "uploaded song");
    SongEntity_c a(1000000, QStringLiteral("甲"), QString());
    a.audio = {SongAudioSrc_c(one, SongAudioSrcInfo_c(MySrcType_e::Local))};
    int ends = 0;
    QVERIFY(WebdavUploadRun::begin(r, QStringLiteral("/up2/sub/"), {a}, [&ends] { ++ends; }, uploadSteps({})));
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 30000);
    // Added after the upload has ended, so it has no record in the song-info file; it must survive
    // the removal below.
    QVERIFY(m_dav.putFile(QStringLiteral("up2/sub/other.mp3"), "o"));

    WebdavFolderList list(r);
    QVERIFY(wait(list.init()));
    QVERIFY(wait(list.openFolder(rowOf(list, "up2"))));
    QVERIFY(wait(list.openFolder(rowOf(list, "sub"))));
    QVERIFY(rowOf(list, "sub-one.mp3") >= 0);
    // removed here: gone after going up and back in, and gone from the song-info file
    QCOMPARE(wait(list.removeChecked({rowOf(list, "sub-one.mp3")})), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    // The song-info file stays behind as a valid, empty list.
    QVERIFY(SongEntity_c::listFromJsonStr(QString::fromUtf8(m_dav.davFile("up2/sub/.wavenest/info.json")))->isEmpty());
    // a file that came meanwhile, shown by a refresh
    QVERIFY(m_dav.putFile(QStringLiteral("up2/sub/new.mp3"), "n"));
    QVERIFY(wait(list.onReflush()));
    // Leaves up2 as the open folder, which is why "sub" can be looked up again on the next line.
    list.onFolderUpTap();
    QVERIFY(wait(list.openFolder(rowOf(list, "sub"))));
    QCOMPARE(rowOf(list, "sub-one.mp3"), -1);
    QVERIFY(rowOf(list, "new.mp3") >= 0);
    QVERIFY(rowOf(list, "other.mp3") >= 0);
}

// The ticked rows and the open folder are taken before the client is awaited: the list
// may change meanwhile (here while the client checks its server).
void WebdavFolderListTest::targetsTakenBeforeTheAwait()
{
    const WebdavEntity_c r = connection(32, m_dav.davUrl());
    QVERIFY(m_dav.putFile(QStringLiteral("tk/a.mp3"), "a"));
    QVERIFY(m_dav.putFile(QStringLiteral("tk/b.mp3"), "b"));
    QVERIFY(m_dav.putFile(QStringLiteral("tk/in/c.mp3"), "c"));
    m_store->set_list_my({r});
    WebdavFolderList list(r);
    QVERIFY(wait(list.init()));
    QVERIFY(wait(list.openFolder(rowOf(list, "tk"))));

    m_store->clearCache(); // the next operation waits for a new client
    // Started but not awaited: the task runs up to its first suspension, the wait for a new
    // client, and control comes back here with the file still on the server.
    auto removing = list.removeChecked({rowOf(list, "a.mp3")});
    QList<MyDirEntity_c> rows = list.store().list();
    std::reverse(rows.begin(), rows.end());
    // Replaces the rows while the removal is still pending.
    list.store().update_list(rows);
    wait(std::move(removing));
    QVERIFY(!m_dav.davExists("tk/a.mp3"));
    QVERIFY(m_dav.davExists("tk/b.mp3"));

    m_store->clearCache();
    auto creating = list.createDir(QStringLiteral("新建"));
    // The open folder turns from /tk/ to the root while the creation waits. The new folder must
    // still appear as tk/新建 and not at the root, which the two checks below tell apart.
    list.onFolderUpTap();
    QVERIFY(wait(std::move(creating)));
    QVERIFY(m_dav.davExists("tk/新建"));
    QVERIFY(!m_dav.davExists("新建"));
}

// A listing that fails says why, a server's oversized answer included.
void WebdavFolderListTest::listingSaysWhatIsWrong()
{
    FakeService fake;
    const FakeReply folder = FakeDavReplies::folder("/");
    // A depth of 0 asks about the folder itself, and a normal answer there lets the connection
    // check pass. Other depths get the oversized listing, so the failure comes from the listing
    // step.
    fake.on("/", [folder](const FakeRequest &r) {
        if (r.header("depth") == "0")
            return folder;
        // The filler alone is one byte over the client's limit, whatever the surrounding XML adds.
        return FakeDavReplies::multistatus(QByteArray(int(WebdavClient::maxListBytes) + 1, ' '));
    });
    WebdavEntity_c r = connection(33, fake.url("/"));
    // The fake asks for no credentials, so the record goes without a user name.
    r.username.clear();
    m_store->set_list_my({r});
    WebdavFolderList list(r);
    QVERIFY(!wait(list.openRoot()));
    // The popup joins the general failure text with the particular reason, here that the server's
    // answer is too large.
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("加载文件列表失败：服务器返回的内容过大"));
}

WVN_TEST_MAIN(WebdavFolderListTest)
#include "webdav_folder_list_test.moc"
