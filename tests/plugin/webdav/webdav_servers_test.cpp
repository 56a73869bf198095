// test-label: webdav
// test-timeout: 600
// The WebDAV source against two real servers from Debian, over http and over https with
// a pinned self-signed certificate: every kind of file name browses, plays in the real
// engine, shows its lyric and cover and uploads; uploads never replace a file; a
// restart still sends the credentials where the server asks for them.
#include "support/test_support.h"
#include "support/wait.h"

#include "manager/image_loader.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "plugin/webdav/webdav_folder_list.h"
#include "plugin/webdav/webdav_store.h"
#include "plugin/webdav/webdav_upload.h"
#include "quillon/manager/popup.h"
#include "quillon/util/url.h"
#include "store/lyric/lyric_store.h"
#include "support/apache_dav.h"
#include "support/file_fixture.h"
#include "support/media_fixture.h"

#include <QSignalSpy>

namespace {

// Names that are URL syntax, escapes or beyond ASCII.
const QStringList kNames{"a b", "晴天", "Why#1", "Why?", "100%", "%41", "R&B", "C+D", "x=y", "canción"};
const QString kFolder = QStringLiteral("表 #?%&+=ó");

UploadSteps serversSteps(QHash<QString, QByteArray> covers)
{
    UploadSteps s;
    s.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return QList<LyricEntity_c>(); };
    s.coverBytes = [covers](SongEntity_c song) -> QCoro::Task<std::optional<QByteArray>> {
        co_return covers.value(song.name);
    };
    return s;
}

int serversRowOf(const OutDriveFolderList &list, const QString &name)
{
    for (int i = 0; i < list.store().count(); ++i)
        if (list.store().list()[i].name == name)
            return i;
    return -1;
}

} // namespace

class WebdavServersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void namesBrowsePlayShowAndUpload_data();
    void namesBrowsePlayShowAndUpload();
    void uploadsNeverReplace_data();
    void uploadsNeverReplace();
    void afterRestartCredentialsGoOut();

private:
    DavServer &server(const QString &kind) { return kind == u"rclone" ? static_cast<DavServer &>(m_rclone) : m_apache; }
    WebdavEntity_c connection(const QString &kind, bool https, qint64 id);
    QString song(const QString &name, int tone);
    bool upload(const WebdavEntity_c &r, const QString &folder, const QList<SongEntity_c> &songs,
                UploadSteps steps);
    bool plays(const WvnNetManager_c::WebdavAccess &access);

    ApacheDav m_apache;
    RcloneDav m_rclone;
    QTemporaryDir m_dir;
    std::unique_ptr<WebdavStore> m_store;
};

void WebdavServersTest::initTestCase()
{
    for (DavServer *s : {static_cast<DavServer *>(&m_apache), static_cast<DavServer *>(&m_rclone)}) {
        s->enableTls();
        QString error;
        QVERIFY2(s->start(&error), qPrintable(error));
    }
    // records the test did not make are asked of a service that is not there
    MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
    WvnNetManager_c::resetForTests();
    MpvEngine::setStartOptions({{"ao", "null"}, {"vo", "null"}});
}

void WebdavServersTest::cleanupTestCase()
{
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
}

void WebdavServersTest::init()
{
    MyPopup::get().resetForTests();
    // a new program start: nothing cached, no scheme learned
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    m_store = std::make_unique<WebdavStore>();
    WvnNetManager_c::setWebdavClientsPort(m_store.get());
}

WebdavEntity_c WebdavServersTest::connection(const QString &kind, bool https, qint64 id)
{
    DavServer &dav = server(kind);
    WebdavEntity_c r;
    r.id = id;
    r.name = kind;
    r.link = https ? dav.tlsDavUrl() : dav.davUrl();
    r.username = DavServer::user;
    r.passwd = DavServer::password;
    if (https)
        r.selfSignedCertPEM = QString::fromLatin1(dav.certPem());
    // the user's own connection: the store builds its client from this record
    m_store->set_list_my({r});
    return r;
}

QString WebdavServersTest::song(const QString &name, int tone)
{
    const QString path = m_dir.path() + QStringLiteral("/%1/%2.mp3").arg(tone).arg(name);
    if (!QFileInfo::exists(path))
        makeMedia(path, {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:duration=2").arg(300 + 20 * tone),
                         "-c:a", "libmp3lame"});
    return path;
}

bool WebdavServersTest::upload(const WebdavEntity_c &r, const QString &folder, const QList<SongEntity_c> &songs,
                               UploadSteps steps)
{
    int ends = 0;
    if (!WebdavUploadRun::begin(r, folder, songs, [&ends] { ++ends; }, std::move(steps)))
        return false;
    return QTest::qWaitFor([&] { return ends > 0 && !m_store->runningUpload(); }, 120000);
}

bool WebdavServersTest::plays(const WvnNetManager_c::WebdavAccess &access)
{
    MpvEngine engine;
    QSignalSpy positions(&engine, &MpvEngine::positionReport);
    if (!engine.isValid() || wait(engine.open(access.url, access.headers)) < 0 || wait(engine.play()) < 0)
        return false;
    const bool moved = QTest::qWaitFor([&] {
        for (const QList<QVariant> &p : positions)
            if (p.first().toLongLong() > 0)
                return true;
        return false;
    }, 30000);
    wait(engine.dispose());
    return moved;
}

void WebdavServersTest::namesBrowsePlayShowAndUpload_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("https");
    QTest::newRow("apache, http") << "apache" << false;
    QTest::newRow("apache, https pinned") << "apache" << true;
    QTest::newRow("rclone, http") << "rclone" << false;
    QTest::newRow("rclone, https pinned") << "rclone" << true;
}

void WebdavServersTest::namesBrowsePlayShowAndUpload()
{
    QFETCH(QString, kind);
    QFETCH(bool, https);
    DavServer &dav = server(kind);
    const WebdavEntity_c r = connection(kind, https, https ? 72 : 71);
    const QString top = QStringLiteral("/%1/").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u',', u'_'));

    // up: every name, with its cover
    QHash<QString, QByteArray> covers;
    QList<SongEntity_c> songs;
    for (int i = 0; i < kNames.size(); ++i) {
        SongEntity_c s(1000000 + i, kNames[i], QStringLiteral("歌手"));
        s.audio = {SongAudioSrc_c(song(kNames[i], i), SongAudioSrcInfo_c(MySrcType_e::Local))};
        songs << s;
        covers.insert(kNames[i], "cover of " + kNames[i].toUtf8());
    }
    QVERIFY(upload(r, top + kFolder, songs, serversSteps(covers)));
    const QString onDisk = top.mid(1) + kFolder + u'/';
    for (const QString &name : kNames) {
        QVERIFY2(dav.davFile(onDisk + name + ".mp3") == fileBytes(song(name, int(kNames.indexOf(name)))),
                 qPrintable(name));
        // a lyric beside each
        QVERIFY(dav.putFile(onDisk + name + ".lrc", "[00:00.50]" + name.toUtf8() + "\n"));
    }

    // browse: the folder and each song under its name
    WebdavFolderList list(r);
    QVERIFY(wait(list.openRoot()));
    QVERIFY(wait(list.openFolder(serversRowOf(list, top.mid(1).chopped(1)))));
    QVERIFY(wait(list.openFolder(serversRowOf(list, kFolder))));
    LyricStore lyrics;
    WvnImageLoader_c &images = WvnImageLoader_c::to();
    for (const QString &name : kNames) {
        const int row = serversRowOf(list, name + ".mp3");
        QVERIFY2(row >= 0, qPrintable(name));
        const MyDirEntity_c entry = list.store().list()[row];
        QVERIFY(entry.song);
        QCOMPARE(entry.song->name, name);
        // play: the engine's position moves
        const auto access = wait(WvnNetManager_c::getWebdavAccess(WebdavSrc_c::fromString(entry.song->audio.first().src)));
        QVERIFY2(access, qPrintable(name));
        QVERIFY2(plays(*access), qPrintable(name + u' ' + access->url));
        // the lyric beside it
        const auto lyric = wait(lyrics.load_lyric_builtOut(entry.song->audio.first()));
        QVERIFY2(lyric && !lyric->lrc.isEmpty(), qPrintable(name));
        QCOMPARE(lyric->lrc.first().content, name);
        // its cover
        const auto cover = wait(images.bytes(MySrcImage_c::fromMySrc(entry.song->icon)));
        QVERIFY2(cover.ok(), qPrintable(name + u' ' + cover.error));
        QCOMPARE(cover.bytes, "cover of " + name.toUtf8());
    }
}

void WebdavServersTest::uploadsNeverReplace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("apache") << "apache";
    QTest::newRow("rclone") << "rclone";
}

// A file of the same name on the server, and two queued files of one name from two
// folders: each goes under a name of its own, the server's file stays as it was.
void WebdavServersTest::uploadsNeverReplace()
{
    QFETCH(QString, kind);
    DavServer &dav = server(kind);
    const WebdavEntity_c r = connection(kind, false, 73);
    QVERIFY(dav.putFile(QStringLiteral("keep/01.mp3"), "the server's own"));
    QList<SongEntity_c> songs;
    for (int disc : {1, 2}) {
        const QString path = m_dir.path() + QStringLiteral("/disc%1/01.mp3").arg(disc);
        QVERIFY(makeMedia(path, {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:duration=1").arg(500 + disc),
                                 "-c:a", "libmp3lame"}));
        SongEntity_c s(1000000 + disc, QStringLiteral("第%1张").arg(disc), QString());
        s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
        songs << s;
    }
    QVERIFY(upload(r, QStringLiteral("/keep/"), songs, serversSteps({})));
    QCOMPARE(dav.davFile(QStringLiteral("keep/01.mp3")), QByteArray("the server's own"));
    QCOMPARE(dav.davFile(QStringLiteral("keep/01 (1).mp3")), fileBytes(songs[0].audio.first().src));
    QCOMPARE(dav.davFile(QStringLiteral("keep/01 (2).mp3")), fileBytes(songs[1].audio.first().src));
    const auto info = SongEntity_c::listFromJsonStr(QString::fromUtf8(dav.davFile("keep/.wavenest/info.json")));
    QVERIFY(info);
    QStringList paths;
    for (const SongEntity_c &s : *info)
        paths << WebdavSrc_c::fromString(s.audio.first().src).info->path;
    QCOMPARE(paths, (QStringList{"/keep/01 (1).mp3", "/keep/01 (2).mp3"}));
}

// After a restart (nothing learned yet) a song of a playlist is opened first: on a server
// that answers OPTIONS to anyone, its request still carries the credentials.
void WebdavServersTest::afterRestartCredentialsGoOut()
{
    QVERIFY(m_rclone.putFile(QStringLiteral("restart/a#b.mp3"), fileBytes(song(QStringLiteral("restart"), 30))));
    const WebdavEntity_c r = connection(QStringLiteral("rclone"), false, 74);
    const auto access = wait(WvnNetManager_c::getWebdavAccess(
        WebdavSrc_c(QString::number(r.id), WebdavSrcInfo_c(MySrcType_e::MyId, QStringLiteral("/restart/a#b.mp3")))));
    QVERIFY(access);
    QVERIFY(access->headers.value("authorization").value_or(QString()).startsWith(QStringLiteral("Basic ")));
    QVERIFY(plays(*access));
}

WVN_TEST_MAIN(WebdavServersTest)
#include "webdav_servers_test.moc"
