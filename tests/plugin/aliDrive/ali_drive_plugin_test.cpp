// test-label: alidrive
// The first cloud drive against its loopback fake: paging, load-all, the 401 retry,
// uploads (rapid, one-part, refused), the song-info file's replacement, covers and
// the QR binding on the fake clock.
#include "fakes/fake_ali_drive.h"
#include "manager/net_manager.h"
#include "plugin/aliDrive/ali_drive_folder_list.h"
#include "plugin/aliDrive/ali_drive_plugin.h"
#include "plugin/aliDrive/ali_drive_upload.h"
#include "plugin/aliDrive/ali_qr_source.h"
#include "quillon/util/logger.h"
#include "quillon/util/url.h"
#include "support/clock_drive.h"
#include "support/file_fixture.h"
#include "support/popup_double.h"
#include "support/qr_reader.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class AliDrivePluginTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pagesOfTwentyThenLoadAll();
    void listingsThatDoNotEnd_data();
    void listingsThatDoNotEnd();
    void refreshRacingLoadMore();
    void unauthorizedIsRetriedOnce();
    void itemMapping();
    void searchQueryRules_data();
    void searchQueryRules();
    void uploads();
    void songsInfoReplacedAndCoversKept();
    void qrBindingOnTheClock();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<NoNetTimeouts> m_noTimeouts;
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeAliDrive> m_ali;
    int m_authAsked = 0;
    QStringList m_rejected; // what each forced renewal was told the drive refused
    QTemporaryDir m_dir;
};

void AliDrivePluginTest::init()
{
    MyPopup::get().resetForTests();
    m_noTimeouts = std::make_unique<NoNetTimeouts>();
    m_clock = std::make_unique<ManualClock>();
    m_http = std::make_unique<FakeService>();
    m_ali = std::make_unique<FakeAliDrive>(*m_http);
    m_ali->pointBaseHere();
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    AliDrivePlugin_c::resetForTests();
    m_authAsked = 0;
    m_rejected.clear();
    AliDrivePlugin_c::setAuthorization([this](bool force, std::optional<QString> rejected) -> QCoro::Task<std::optional<QString>> {
        ++m_authAsked;
        if (force)
            m_rejected << rejected.value_or(QStringLiteral("none"));
        co_return QStringLiteral("Bearer ") + m_ali->accessToken;
    });
}

void AliDrivePluginTest::cleanup()
{
    AliDrivePlugin_c::setAuthorization({});
    AliDrivePlugin_c::resetForTests();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    FakeAliDrive::clearBase();
    m_ali.reset();
    m_http.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_noTimeouts.reset();
}

void AliDrivePluginTest::pagesOfTwentyThenLoadAll()
{
    for (int i = 0; i < 45; ++i)
        m_ali->addFile(QStringLiteral("root"), QStringLiteral("song %1.mp3").arg(i, 2, 10, QLatin1Char('0')));
    const QString big = m_ali->addFolder(QStringLiteral("root"), QStringLiteral("大文件夹"));
    for (int i = 0; i < 250; ++i)
        m_ali->addFile(big, QStringLiteral("track %1.flac").arg(i, 3, 10, QLatin1Char('0')));

    AliDriveFolderList list(m_ali->driveId);
    QVERIFY(driveValue(list.init(), *m_clock));
    // the root's 45 files and its folder, 20 a page
    QCOMPARE(list.store().count(), 20);
    QCOMPARE(driveValue(list.onLoadMore(), *m_clock), MyListLoadResult_e::Success);
    QCOMPARE(list.store().count(), 40);
    QCOMPARE(driveValue(list.onLoadMore(), *m_clock), MyListLoadResult_e::NoMore);
    QCOMPARE(list.store().count(), 46);
    const int lists = m_http->count(QStringLiteral("/adrive/v1.0/openFile/list"));
    QCOMPARE(driveValue(list.onLoadMore(), *m_clock), MyListLoadResult_e::NoMore);
    QCOMPARE(m_http->count(QStringLiteral("/adrive/v1.0/openFile/list")), lists);

    // select-all in the big folder loads the rest at 100 a page, then picks all
    int bigRow = -1;
    for (int i = 0; i < list.store().count(); ++i)
        if (list.store().list()[i].entryId == big)
            bigRow = i;
    QVERIFY(bigRow >= 0);
    QVERIFY(driveValue(list.openFolder(bigRow), *m_clock));
    QCOMPARE(list.store().count(), 20);
    m_http->clearRequests();
    QVERIFY(driveDone(list.checkAllDo(), *m_clock));
    QCOMPARE(list.store().count(), 250);
    QCOMPARE(list.store().checkCount(), 250);
    QList<int> limits;
    for (const FakeRequest &r : m_http->requestsTo(QStringLiteral("/adrive/v1.0/openFile/list")))
        limits << r.json()["limit"].get<int>();
    QCOMPARE(limits, (QList<int>{100, 100, 100}));
    // again: none picked
    QVERIFY(driveDone(list.checkAllDo(), *m_clock));
    QCOMPARE(list.store().checkCount(), 0);
}

void AliDrivePluginTest::listingsThatDoNotEnd_data()
{
    QTest::addColumn<QString>("drive");   // how the listing misbehaves
    QTest::addColumn<QString>("how");     // "more": load more, "walk": 添加到歌单 of the folder
    QTest::addColumn<int>("shown");       // entries in the end (load more) or songs found (walk)
    QTest::addColumn<bool>("stopped");
    QTest::newRow("a repeating cursor: load more ends") << "cursor" << "more" << 40 << false;
    QTest::newRow("a repeating cursor: the walk ends") << "cursor" << "walk" << 150 << false;
    QTest::newRow("the folder shifts between two pages: no entry twice") << "shift" << "more" << 45 << false;
    QTest::newRow("pages without end: 中止 stops the walk") << "endless" << "walk" << -1 << true;
}

// Paging that a service never ends by itself still ends: a page that adds nothing or
// repeats its marker ends it, and " 中止 " in the walk's box stops a folder's pages.
void AliDrivePluginTest::listingsThatDoNotEnd()
{
    QFETCH(QString, drive);
    QFETCH(QString, how);
    QFETCH(int, shown);
    QFETCH(bool, stopped);
    const QString folder = m_ali->addFolder(QStringLiteral("root"), QStringLiteral("歌"));
    // a walk reads 100 a page: its folder needs a second page
    for (int i = 0; i < (how == u"walk" ? 150 : 45); ++i)
        m_ali->addFile(folder, QStringLiteral("song %1.mp3").arg(i, 3, 10, QLatin1Char('0')));
    if (drive == u"cursor")
        m_ali->cursorRepeats = true;
    if (drive == u"endless")
        m_ali->endlessFolder = folder;
    bool shifted = false;
    if (drive == u"shift")
        m_ali->beforeListing = [&](const QString &parent, int from) {
            // a song whose name sorts first lands in the folder between its first two pages
            if (parent == folder && from == 20 && !shifted) {
                shifted = true;
                m_ali->addFile(folder, QStringLiteral("a new song.mp3"));
            }
        };
    ScriptedPopup popups;
    AliDriveFolderList list(m_ali->driveId);
    QVERIFY(driveValue(list.init(), *m_clock));
    QCOMPARE(list.store().count(), 1);
    const QString listPath = QStringLiteral("/adrive/v1.0/openFile/list");
    if (how == u"more") {
        QVERIFY(driveValue(list.openFolder(0), *m_clock));
        for (int i = 0; i < 5 && driveValue(list.onLoadMore(), *m_clock) == MyListLoadResult_e::Success; ++i) {
        }
        QCOMPARE(list.store().count(), shown);
        QSet<QString> ids;
        for (const MyDirEntity_c &e : list.store().list())
            ids.insert(e.entryId);
        QCOMPARE(ids.size(), list.store().count());
        return;
    }
    if (drive == u"endless")
        connect(m_http.get(), &FakeService::received, this, [&](const FakeRequest &r) {
            if (r.path == listPath && m_http->count(listPath) == 5)
                MyPopup::get().pressLoadingStop(); // " 中止 " in the box
        });
    const DriveFolderWalk::Result walked = driveValue(list.onAddFolderSongs({list.store().list().first()}), *m_clock);
    QCOMPARE(walked.stopped, stopped);
    if (shown >= 0)
        QCOMPARE(int(walked.songs.size()), shown);
    else
        QVERIFY(!walked.songs.isEmpty());
    QVERIFY(m_http->count(listPath) <= 6);
}

// A pull-to-refresh while a load-more is out: the page of the folder list before the
// refresh is dropped, so the next load-more asks for it again and no page is missing.
void AliDrivePluginTest::refreshRacingLoadMore()
{
    for (int i = 0; i < 45; ++i)
        m_ali->addFile(QStringLiteral("root"), QStringLiteral("song %1.mp3").arg(i, 2, 10, QLatin1Char('0')));
    AliDriveFolderList list(m_ali->driveId);
    QVERIFY(driveValue(list.init(), *m_clock));
    QCOMPARE(list.store().count(), 20);
    const QString listPath = QStringLiteral("/adrive/v1.0/openFile/list");
    m_http->holdNext(listPath);
    std::optional<MyListLoadResult_e> more;
    QCoro::connect(list.onLoadMore(), this, [&more](MyListLoadResult_e r) { more = r; });
    QTRY_COMPARE(m_http->heldCount(listPath), 1);
    QVERIFY(driveValue(list.onReflush(), *m_clock));
    m_http->release(listPath);
    QTRY_VERIFY(more.has_value());
    while (driveValue(list.onLoadMore(), *m_clock) == MyListLoadResult_e::Success) {
    }
    QCOMPARE(list.store().count(), 45);
}

void AliDrivePluginTest::unauthorizedIsRetriedOnce()
{
    m_ali->addFile(QStringLiteral("root"), QStringLiteral("a.mp3"));
    m_ali->unauthorized = 1;
    auto page = driveValue(AliDrivePlugin_c::to().getFileList(m_ali->driveId, "root", std::nullopt, 20), *m_clock);
    QVERIFY(page);
    QCOMPARE(page->entries.size(), 1);
    QCOMPARE(m_http->count(QStringLiteral("/adrive/v1.0/openFile/list")), 2);
    QCOMPARE(m_authAsked, 2); // asked afresh for the repeat
    // the repeat forced a renewal of the very token that was refused
    QCOMPARE(m_rejected, QStringList{QStringLiteral("Bearer ") + m_ali->accessToken});

    // the repeat's 401 goes back to the caller: two requests, no third
    m_http->clearRequests();
    m_ali->unauthorized = 5;
    ScriptedPopup popups;
    LogCapture logs;
    QVERIFY(!driveValue(AliDrivePlugin_c::to().getFileList(m_ali->driveId, "root", std::nullopt, 20), *m_clock));
    QCOMPARE(m_http->count(QStringLiteral("/adrive/v1.0/openFile/list")), 2);
    QVERIFY(popups.toasts().contains(QStringLiteral("『阿里云盘』身份验证失败")));
    QVERIFY(logs.count(MyLogLevel::SEVERE, QStringLiteral("[阿里云盘]请求失败")) > 0);
    QVERIFY(!logs.containsText(m_ali->accessToken));

    // without a binding nothing is sent
    m_http->clearRequests();
    AliDrivePlugin_c::setAuthorization([](bool, std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    QVERIFY(!driveValue(AliDrivePlugin_c::to().getFileList(m_ali->driveId, "root", std::nullopt, 20), *m_clock));
    QVERIFY(m_http->requests().isEmpty());
}

void AliDrivePluginTest::itemMapping()
{
    const auto item = [](const char *json) { return AliDrivePlugin_c::parseFileItem("d", JsonHelper::parse(QByteArray(json))); };
    const MyDirEntity_c audio = item(R"({"file_id":"f1","name":"a.mp3","type":"file","category":"audio",
        "video_preview_metadata":{"duration":"0.25","audioMusicMeta":{"title":"标题","artist":"歌手"}}})");
    QVERIFY(audio.song);
    QCOMPARE(audio.song->name, QStringLiteral("标题"));
    QCOMPARE(audio.song->info.duration, std::optional<qint64>(250));
    QCOMPARE(audio.song->audio.first().src, QStringLiteral("f1"));
    QCOMPARE(audio.song->audio.first().info->appInfo1, std::optional<QString>("d"));
    QCOMPARE(item(R"({"file_id":"f2","name":"b.mp3","type":"file","category":"audio",
        "video_preview_metadata":{"duration":3}})").song->info.duration, std::optional<qint64>(3000));
    // lengths out of reason are no length: no overflow
    for (const char *bad : {R"("1e30")", "1e30", "9223372036854775807", "18446744073709551615", R"("-3")", R"("nan")"}) {
        const QByteArray j = QByteArray(R"({"file_id":"f9","name":"z.mp3","type":"file","category":"audio",
            "video_preview_metadata":{"duration":)") + bad + "}}";
        QCOMPARE(AliDrivePlugin_c::parseFileItem("d", JsonHelper::parse(j)).song->info.duration, std::nullopt);
    }
    // another category with a song's extension still gets a song; a folder never does
    QVERIFY(item(R"({"file_id":"f3","name":"c.flac","type":"file","category":"doc"})").song);
    QVERIFY(!item(R"({"file_id":"f4","name":"d.txt","type":"file","category":"doc"})").song);
    QVERIFY(!item(R"({"file_id":"f5","name":"e.mp3","type":"folder"})").song);
    QCOMPARE(AliDrivePlugin_c::songsInfoPath("/a/b"), AliDrivePlugin_c::songsInfoPath("/a/b/"));
    QCOMPARE(AliDrivePlugin_c::songsInfoPath("/a/b"), QStringLiteral("/a/b/.wavenest/info.json"));
    QCOMPARE(AliDrivePlugin_c::sendTimeoutMs(qint64(1.5 * 1048576)), 30000);
    QCOMPARE(AliDrivePlugin_c::sendTimeoutMs(qint64(0.2 * 1048576)), 20000);
}

void AliDrivePluginTest::searchQueryRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "晴天" << "晴天";
    QTest::newRow("double quote to blank") << "a\"b" << "a b";
    QTest::newRow("backslash removed") << "a\\\" or type = 'file'" << "a  or type = 'file'";
}

void AliDrivePluginTest::searchQueryRules()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(AliDrivePlugin_c::searchQuery(text),
             QStringLiteral("(category = 'video' or category = 'audio' or type = 'folder') and name match \"") + quoted
                 + u'"');
}

void AliDrivePluginTest::uploads()
{
    AliDrivePlugin_c &drive = AliDrivePlugin_c::to();
    const QString folder = m_ali->addFolder(QStringLiteral("root"), QStringLiteral("上传"));
    // a one-part upload: create, PUT, complete
    auto sent = driveValue(drive.uploadBytes("new bytes", m_ali->driveId, "n.mp3", folder, {}), *m_clock);
    QVERIFY(sent);
    QCOMPARE(m_ali->puts, 1);
    QCOMPARE(m_ali->files[sent->fileId].content, QByteArray("new bytes"));
    // content the drive holds already: no PUT
    AliDrivePlugin_c::UploadArgs rapid;
    rapid.contentHashSha1 = QString::fromLatin1(QCryptographicHash::hash("new bytes", QCryptographicHash::Sha1).toHex());
    QVERIFY(driveValue(drive.uploadBytes("new bytes", m_ali->driveId, "copy.mp3", folder, rapid), *m_clock));
    QCOMPARE(m_ali->puts, 1);
    QCOMPARE(m_http->count(QStringLiteral("/adrive/v1.0/openFile/complete")), 1);

    // 500 MiB or more: refused before any request
    m_http->clearRequests();
    ScriptedPopup popups;
    AliDriveUploadDrive target(m_ali->driveId, folder, QStringLiteral("/上传/"));
    IUploadDrive::SongFile big;
    big.fileName = QStringLiteral("big.flac");
    big.path = m_dir.filePath(QStringLiteral("absent.flac"));
    big.size = AliDrivePlugin_c::maxUploadBytes;
    const IUploadDrive::Uploaded refused = driveValue(target.uploadSongFile(big, MyCancelToken(), {}), *m_clock);
    QVERIFY(!refused.fileId);
    QVERIFY(m_http->requests().isEmpty());
    QVERIFY(popups.toasts().contains(QStringLiteral("『阿里云盘』该歌曲文件过大")));
}

void AliDrivePluginTest::songsInfoReplacedAndCoversKept()
{
    const QString folder = m_ali->addFolder(QStringLiteral("root"), QStringLiteral("歌"));
    const QString wavenest = m_ali->addFolder(folder, QStringLiteral(".wavenest"));
    SongEntity_c old(1, QStringLiteral("旧歌"), QStringLiteral("旧歌手"));
    old.audio = {SongAudioSrc_c(QStringLiteral("file-x"), SongAudioSrcInfo_c(MySrcType_e::AliDrive))};
    m_ali->addFile(wavenest, QStringLiteral("info.json"), SongEntity_c::listToJsonStr({old}).toUtf8());

    // the song-info file is there at every request of the run
    int absent = 0;
    connect(m_http.get(), &FakeService::received, this, [this, &absent](const FakeRequest &) {
        if (!m_ali->byPath(QStringLiteral("/歌/.wavenest/info.json")))
            ++absent;
    });
    auto drive = std::make_shared<AliDriveUploadDrive>(m_ali->driveId, folder, QStringLiteral("/歌/"));
    UploadSteps steps;
    steps.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return QList<LyricEntity_c>(); };
    steps.coverBytes = [](SongEntity_c s) -> QCoro::Task<std::optional<QByteArray>> { co_return s.artist.toUtf8(); };
    OutDriveUploadController_c c(drive, {}, {}, steps);
    QList<SongEntity_c> songs;
    for (const char *artist : {"甲", "乙"}) {
        const QString path = m_dir.filePath(QStringLiteral("%1.mp3").arg(QString::fromUtf8(artist)));
        writeTestFile(path, QByteArray("audio of ") + artist);
        SongEntity_c s(1000000 + songs.size(), QStringLiteral("同名"), QString::fromUtf8(artist));
        s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
        songs << s;
    }
    c.addUploadSongList(songs);
    QVERIFY(driveDone(c.initDo(), *m_clock));
    QSignalSpy ended(&c, &OutDriveUploadController_c::runEnded);
    c.start();
    QVERIFY(stepClockUntil(*m_clock, [&] { return !ended.isEmpty(); }));

    QCOMPARE(absent, 0);
    int infoFiles = 0;
    for (const auto &f : std::as_const(m_ali->files))
        infoFiles += f.name == u"info.json" ? 1 : 0;
    QCOMPARE(infoFiles, 1);
    const auto info = m_ali->byPath(QStringLiteral("/歌/.wavenest/info.json"));
    QVERIFY(info);
    const auto stored = SongEntity_c::listFromJsonStr(QString::fromUtf8(info->content));
    QVERIFY(stored);
    QCOMPARE(stored->size(), 3);
    QCOMPARE(stored->first().name, QStringLiteral("旧歌"));
    // two songs of one name keep their own covers
    QCOMPARE(m_ali->childrenOf(m_ali->byPath(QStringLiteral("/歌/.wavenest/info"))->id).size(), 2);
    QVERIFY(stored->at(1).icon.src != stored->at(2).icon.src);
}

// The service's qrCodeUrl is a picture: the machine shows it, and what a phone reads
// off it (zbar) is the drive's link, which the test opens as the phone app would. A
// scanned code that expires is replaced by one that waits for its scan; a replacement
// that fails to come leaves the dots; the confirmed code's authCode is exchanged once.
void AliDrivePluginTest::qrBindingOnTheClock()
{
    QVERIFY2(!QrReader::program().isEmpty(), "zbarimg (zbar-tools) is not installed; scripts/setup installs it");
    std::optional<AliDriveToken_c> kept;
    int bound = 0;
    auto source = std::make_shared<AliQrSource>(
        [&kept](std::optional<AliDriveToken_c> t) -> QCoro::Task<bool> {
            kept = t;
            co_return true;
        },
        [&bound] { ++bound; });
    QrLoginMachine machine(source);
    QStringList seen;
    QStringList read;
    connect(&machine, &QrLoginMachine::changed, this, [&] {
        const QString sid = machine.key().value_or(QString());
        const QString now = QStringLiteral("%1|%2|%3").arg(machine.stateCode()).arg(sid, machine.tip());
        if (!seen.isEmpty() && seen.last() == now)
            return;
        seen << now;
        if (machine.state() == QrcodeLoginState_e::WaitScan) {
            // a new code on the sheet: the phone reads its picture and opens the link
            const std::optional<QString> link = QrReader::read(machine.picture());
            read << link.value_or(QStringLiteral("unreadable"));
            if (!link)
                return;
            QVERIFY(m_ali->phoneOpens(*link));
            if (sid == FakeAliDrive::sidOf(3))
                QVERIFY(m_ali->phoneOpens(*link, true));
        } else if (machine.state() == QrcodeLoginState_e::WaitConfirm && sid != FakeAliDrive::sidOf(3)) {
            // scanned but never confirmed: the code expires; the second replacement fails once
            if (sid == FakeAliDrive::sidOf(2))
                m_ali->qrFailures = 1;
            m_ali->expireQr(sid);
        }
    });
    QVERIFY(driveDone(machine.run(), *m_clock));

    QCOMPARE(machine.state(), QrcodeLoginState_e::Finish);
    QCOMPARE(read, (QStringList{m_ali->qrLink("sid-1"), m_ali->qrLink("sid-2"), m_ali->qrLink("sid-3")}));
    const QString scanTip = QStringLiteral("请打开阿里云盘客户端扫码绑定账号");
    const QString confirmTip = QStringLiteral("请在阿里云盘客户端确认登录");
    for (const QString &sid : {QStringLiteral("sid-1"), QStringLiteral("sid-2")}) {
        QVERIFY2(seen.contains(QStringLiteral("1|%1|%2").arg(sid, scanTip)), qPrintable(seen.join('\n')));
        QVERIFY2(seen.contains(QStringLiteral("2|%1|%2").arg(sid, confirmTip)), qPrintable(seen.join('\n')));
    }
    // the code after the second expiry failed once: the sheet showed the dots
    QVERIFY(seen.contains(QStringLiteral("0||") + confirmTip));
    QCOMPARE(m_ali->exchangedAuthCodes, QStringList{"code-sid-3"});
    QVERIFY(kept);
    QCOMPARE(kept->accessToken, m_ali->accessToken);
    QVERIFY(kept->expires > m_clock->nowMs() / 1000);
    QCOMPARE(bound, 1);
    // the authCode works once
    QVERIFY(!driveValue(AliDrivePlugin_c::to().refreshAccessToken(QStringLiteral("code-sid-3"), std::nullopt), *m_clock));
    QCOMPARE(m_ali->refusedExchanges, QStringList{"code-sid-3"});
    // a lifetime out of reason ends ten years on at the most
    m_ali->lifetimeS = std::numeric_limits<qint64>::max();
    const auto longest = driveValue(AliDrivePlugin_c::to().refreshAccessToken(std::nullopt, kept->reflushToken), *m_clock);
    QVERIFY(longest);
    QVERIFY(longest->expires > m_clock->nowMs() / 1000 && longest->expires <= m_clock->nowMs() / 1000 + 10LL * 366 * 86400);
}

WVN_TEST_MAIN(AliDrivePluginTest)
#include "ali_drive_plugin_test.moc"
