// test-label: journey
// test-timeout: 600
// The first cloud drive as a listener meets it, in the optimised program driven from
// outside: signed in at the maker's service (a loopback fake), the drive's tile on the
// home page, binding the account by scanning the QR picture on the screen (read with
// zbar and opened as the phone app would, at the drive's fake), the backup drive's
// list, and a local song uploaded into one of its folders.
#include "fakes/fake_account.h"
#include "fakes/fake_ali_drive.h"
#include "fakes/fake_lyric.h"
#include "support/journey_seed.h"
#include "support/journey_steps.h"
#include "support/media_fixture.h"
#include "support/qr_reader.h"
#include "support/test_support.h"

#include <QtTest>

class JourneyDrivesTest : public JourneySteps {
    Q_OBJECT

    FakeService http;
    FakeAccountService account{http};
    FakeAliDrive ali{http};
    FakeLyricService lyrics{http}; // an upload first reads the user's own cloud lyrics
    QTemporaryDir media;
    QString songPath;
    QString musicFolder;

    // The QR link a phone reads off the screen.
    std::optional<QString> linkOnScreen() const { return QrReader::read(d.grab()); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(JourneyDriver::program()).isExecutable(),
                 qPrintable(QStringLiteral("no program at %1: build it, or name it in WAVENEST_PROGRAM")
                                .arg(JourneyDriver::program())));
        QVERIFY2(!QrReader::program().isEmpty(), "zbarimg (zbar-tools) is not installed; scripts/setup installs it");
        QVERIFY(media.isValid());
        songPath = media.path() + QStringLiteral("/晴天.mp3");
        QVERIFY(makeMedia(songPath, toneInput(5) + QStringList{QStringLiteral("-metadata"), QStringLiteral("title=晴天")}));
        // the maker's service with Alice signed in, the drive with a folder of music
        account.addUser(7, QStringLiteral("alice"), QStringLiteral("alice@mail.test"), QStringLiteral("Alice.pw2024"));
        lyrics.sessionUid = [this](const QByteArray &jwt) { return account.sessionUid(jwt); };
        musicFolder = ali.addFolder(QStringLiteral("root"), QStringLiteral("音乐"));
        JourneySeed seed(d.home() + QStringLiteral("/wavenest"));
        seed.setService(http.prefix());
        seed.signIn(7, QStringLiteral("alice"), account.openSession(7));
        seed.installPlugin(7); // the first drive's plug-in
        seed.addLocalSong(songPath, QStringLiteral("晴天"), QStringLiteral("周杰伦"), 5000);
        QString why;
        QVERIFY2(seed.write(d, &why), qPrintable(why));
        d.setProgramEnv(QStringLiteral("WAVENEST_ALIDRIVE_BASE"), http.baseUrl());
        QVERIFY2(d.startDesktop(), qPrintable(d.error()));
    }

    void homeShowsTheDrive()
    {
        STEP();
        // the agreement sheet, then the welcome page's way in
        CHECK_WHY(throughFirstStart());
        // the local library is read once its page opens: the picker lists its songs
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.find(QStringLiteral("晴天")).has_value(); }));
        CHECK_WHY(backToTabs());
        CHECK_WHY(tapUntil(QStringLiteral("阿里云盘"),
                           [this] { return d.page() == QStringLiteral("/plugins/aliDrive/setting"); }));
        CHECK_WHY(d.waitText(QStringLiteral("未绑定阿里云盘账号")).has_value());
        passed(QStringLiteral("drives-01-unbound"));
    }

    void bindByScanningTheCode()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("扫码绑定账号"),
                           [this] { return d.find(QStringLiteral("请打开阿里云盘客户端扫码绑定账号")).has_value(); }));
        // the phone reads the code on the screen: the drive's own link, not an address of a picture
        std::optional<QString> link;
        CHECK_WHY(d.waitFor([&] { return (link = linkOnScreen()).has_value(); }, 30000));
        done(QStringLiteral("drives-02-code"));
        CHECK_WHY(*link == ali.qrLink(FakeAliDrive::sidOf(1)));
        CHECK_WHY(ali.phoneOpens(*link));
        CHECK_WHY(d.waitText(QStringLiteral("请在阿里云盘客户端确认登录"), false, 30000).has_value());
        done(QStringLiteral("drives-03-scanned"));
        CHECK_WHY(ali.phoneOpens(*link, true));
        // the sheet closes, the account shows with its drives
        CHECK_WHY(d.waitText(QStringLiteral("云盘用户"), false, 30000).has_value());
        CHECK_WHY(d.waitText(QStringLiteral("『备份盘』文件列表"), false, 30000).has_value());
        CHECK_WHY(!account.user(7)->tokenAliDrive.isEmpty());
        passed(QStringLiteral("drives-04-bound"));
    }

    void openTheDriveList()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("『备份盘』文件列表"),
                           [this] { return d.page() == QStringLiteral("/plugins/aliDrive/list"); }));
        CHECK_WHY(tapUntil(QStringLiteral("音乐"), [this] { return d.find(QStringLiteral("根目录/音乐/")).has_value(); }));
        passed(QStringLiteral("drives-05-folder"));
    }

    void uploadASong()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("name:driveUpload"),
                           [this] { return d.page().contains(QStringLiteral("选择本地歌曲")); }));
        CHECK_WHY(tapUntil(QStringLiteral("name:pickerRow_0"),
                           [this] { return d.value(QStringLiteral("pickerCount"), QStringLiteral("text")).contains(u'1'); }));
        CHECK_WHY(tapUntil(QStringLiteral("name:pickerConfirm"),
                           [this] { return !d.page().contains(QStringLiteral("选择本地歌曲")); }));
        // the task sheet runs the upload; the song lands in the folder with its song-info file
        CHECK_WHY(d.waitFor([this] { return ali.byPath(QStringLiteral("/音乐/晴天.mp3")).has_value(); }, 120000));
        CHECK_WHY(d.waitFor([this] { return ali.byPath(QStringLiteral("/音乐/.wavenest/info.json")).has_value(); }, 60000));
        done(QStringLiteral("drives-06-uploading"));
        QFile local(songPath);
        CHECK_WHY(local.open(QIODevice::ReadOnly) && ali.byPath(QStringLiteral("/音乐/晴天.mp3"))->content == local.readAll());
        // the queue ends: " 已完成 " closes its sheet, and the list shows the song
        CHECK_WHY(d.waitText(QStringLiteral("已全部完成上传"), true, 60000).has_value());
        CHECK_WHY(tapUntil(QStringLiteral("name:uploadBtn_done"), [this] { return !d.page().contains(u'|'); }));
        CHECK_WHY(d.waitText(QStringLiteral("晴天.mp3"), false, 60000).has_value());
        passed(QStringLiteral("drives-07-uploaded"));
    }
};

WVN_TEST_MAIN(JourneyDrivesTest)
#include "journey_drives_test.moc"
