// test-label: shell
// The log page over real log files in a temporary folder (written in the logger's own
// record format): newest first, blank and broken pieces, files cut to their end, an
// unreadable file, the two views with their reads overlapping, refresh and the menu;
// and the hidden settings page's rows for a user and for the administrator.
#include "app/settings/log_page.h"
#include "quillon/manager/route.h"
#include "quillon/util/json.h"
#include "entity/song_entity.h"
#include "quillon/util/log_record.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray logPiece(const QString &level, int value, const QString &prefix, const QStringList &msgs, qint64 ms)
{
    Json item = MyLogItem(prefix, msgs).toJson();
    QString text = MyLogRecord::getJsonStr(MyLogLevel{level, value}, QStringLiteral("Global"),
        JsonHelper::dump(item), 1, ms);
    return text.toUtf8() + QByteArray(MyLogger::separator);
}

void appendTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList prefixesOf(const QList<MyLogRecord> &records)
{
    QStringList out;
    for (const MyLogRecord &r : records)
        out << r.content.prefix.value_or(QStringLiteral("<none>"));
    return out;
}

MyRoutePage_c logRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

} // namespace

class LogPageTest : public QObject {
    Q_OBJECT
private slots:
    void readsNewestFirst();
    void cutsLargeFiles();
    void rowTexts();
    void viewsLoadOnceAndRefresh();
    void overlappingReads();
    void hiddenSettingRows();
};

void LogPageTest::readsNewestFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("info.log");
    // a missing file is no error: nothing has been written yet
    auto missing = WvnLogFile_c::read(path);
    QVERIFY(missing.records.isEmpty());
    QVERIFY(missing.error.isEmpty());

    appendTo(path, {});
    QVERIFY(WvnLogFile_c::read(path).records.isEmpty());

    appendTo(path, logPiece("INFO", 800, "first", {"a"}, 1000));
    appendTo(path, "  \r\n\t" + QByteArray(MyLogger::separator)); // white space only
    appendTo(path, QByteArray("not a record \xff\xfe at all") + QByteArray(MyLogger::separator));
    appendTo(path, logPiece("SEVERE", 1000, "third", {"b", "c"}, 3000)); // ends with the separator
    auto read = WvnLogFile_c::read(path);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(prefixesOf(read.records), (QStringList{"third", "<none>", "first"}));
    const MyLogRecord &broken = read.records.at(1);
    QCOMPARE(broken.level.value, -777);
    QCOMPARE(broken.level.name, QString());
    // shown as its text, the bad bytes as replacement characters
    QCOMPARE(WvnLogFile_c::msgs(broken).size(), 1);
    QVERIFY(WvnLogFile_c::msgs(broken).first().startsWith("not a record"));
    QCOMPARE(WvnLogFile_c::levelColor(broken.level.value), QString("#66CCFF"));

    // a folder in the file's place: an error to show, no records
    auto unreadable = WvnLogFile_c::read(dir.path());
    QVERIFY(unreadable.records.isEmpty());
    QVERIFY(unreadable.error.startsWith("无法读取日志文件"));
}

void LogPageTest::cutsLargeFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("err.log");
    QByteArray bytes;
    for (int i = 0; i < 200; ++i)
        bytes += logPiece("WARNING", 900, QString("r%1").arg(i), {QString("line %1").arg(i)}, 1000 + i);
    appendTo(path, bytes);
    const qint64 limit = 2000; // a few records, the first of them cut
    auto read = WvnLogFile_c::read(path, limit);
    QVERIFY(read.cut);
    QVERIFY(!read.records.isEmpty());
    QCOMPARE(read.records.first().content.prefix, std::optional<QString>("r199"));
    for (const MyLogRecord &r : read.records)
        QVERIFY2(r.level.value == 900, qPrintable(r.message)); // no broken half record at the end
    auto whole = WvnLogFile_c::read(path);
    QVERIFY(!whole.cut);
    QCOMPARE(whole.records.size(), 200);
}

void LogPageTest::rowTexts()
{
    const qint64 ms = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8)).toMSecsSinceEpoch();
    QCOMPARE(WvnLogFile_c::dateText(ms), QString("2026-03-04"));
    QCOMPARE(WvnLogFile_c::timeText(ms), QString("05:06:07.008"));
    QCOMPARE(WvnLogFile_c::levelColor(899), QString("#66CCFF"));
    QCOMPARE(WvnLogFile_c::levelColor(900), QString("#EBC2CE"));
    MyLogRecord r;
    r.content = MyLogItem("p", {"a", "b"});
    QCOMPARE(WvnLogFile_c::msgsText(r), QString("[a, b]"));
    r.content.msg.reset();
    QCOMPARE(WvnLogFile_c::msgsText(r), QString("[]"));
    const QVariantMap d = WvnLogPage::detailOf(MyLogRecord::fromJsonStr(
        QString::fromUtf8(logPiece("SEVERE", 1000, "x", {"m1", "m2"}, ms)).section(MyLogger::separator, 0, 0)));
    QCOMPARE(d.value("when").toString(), QString("2026-03-04 05:06:07.008"));
    QCOMPARE(d.value("level").toString(), QString("SEVERE"));
    QCOMPARE(d.value("levelColor").toString(), QString("#EBC2CE"));
    QCOMPARE(d.value("msgs").toStringList(), (QStringList{"m1", "m2"}));
}

void LogPageTest::viewsLoadOnceAndRefresh()
{
    QTemporaryDir dir;
    const QString err = dir.filePath("err.log");
    const QString info = dir.filePath("info.log");
    appendTo(err, logPiece("WARNING", 900, "e1", {}, 1) + logPiece("SEVERE", 1000, "e2", {}, 2));
    appendTo(info, logPiece("INFO", 800, "i1", {}, 1));
    WvnLogPage page;
    page.setPaths(err, info);
    QVERIFY(page.viewType());
    wait(page.setViewTypeDo(true));
    QCOMPARE(prefixesOf(page.rows()), (QStringList{"e2", "e1"}));
    QVERIFY(!page.list()->isAllShimmer());

    wait(page.setViewTypeDo(false));
    QVERIFY(!page.viewType());
    QCOMPARE(prefixesOf(page.rows()), (QStringList{"i1"}));

    // written while the page is open: shown only after a pull
    appendTo(err, logPiece("SEVERE", 1000, "e3", {}, 3));
    wait(page.setViewTypeDo(true));
    QCOMPARE(prefixesOf(page.rows()), (QStringList{"e2", "e1"}));
    QCOMPARE(wait(page.onReflush()), true);
    QCOMPARE(prefixesOf(page.rows()), (QStringList{"e3", "e2", "e1"}));

    auto menu = wait(page.onMenuTap({}, false));
    QVERIFY(menu);
    QCOMPARE(menu->size(), 2);
    QCOMPARE(menu->at(0).title, QString("错误日志路径"));
    QCOMPARE(menu->at(0).depict, err);
    QCOMPARE(menu->at(1).title, QString("信息日志路径"));
    QCOMPARE(menu->at(1).depict, info);

    // an unreadable file: an empty list and the reason
    WvnLogPage broken;
    broken.setPaths(dir.path(), info);
    wait(broken.setViewTypeDo(true));
    QVERIFY(broken.rows().isEmpty());
    QVERIFY(broken.note().startsWith("无法读取日志文件"));
    wait(broken.setViewTypeDo(false));
    QCOMPARE(broken.note(), QString());
}

void LogPageTest::overlappingReads()
{
    QTemporaryDir dir;
    const QString err = dir.filePath("err.log");
    const QString info = dir.filePath("info.log");
    QByteArray many;
    for (int i = 0; i < 10000; ++i)
        many += logPiece("INFO", 800, QString("i%1").arg(i), {"x"}, i);
    appendTo(info, many);
    appendTo(err, logPiece("SEVERE", 1000, "e1", {}, 1));
    WvnLogPage page;
    page.setPaths(err, info);
    // the info view is asked for, then the error view before the info read ends
    auto slow = page.setViewTypeDo(false);
    wait(page.setViewTypeDo(true));
    wait(std::move(slow));
    QVERIFY(page.viewType());
    QCOMPARE(prefixesOf(page.rows()), (QStringList{"e1"}));
    wait(page.setViewTypeDo(false));
    QCOMPARE(page.rows().size(), 10000);
    QCOMPARE(page.rows().first().content.prefix, std::optional<QString>("i9999"));

    // the page goes while its read runs
    auto page2 = std::make_unique<WvnLogPage>();
    page2->setPaths(err, info);
    auto reading = page2->setViewTypeDo(false);
    page2.reset();
    wait(std::move(reading));
}

void LogPageTest::hiddenSettingRows()
{
    const QStringList routes{"/setting/hideSetting/log", "/setting/hideSetting/serverNetworkSetting",
        "/setting/hideSetting/libmpvConsole", "/serverManage"};
    MyRoute_c nav;
    QList<MyRoutePage_c> table{logRoute(MyRoute_c::unknownRoute)};
    for (const QString &n : routes)
        table << logRoute(n);
    nav.setRoutes(table);

    const auto titles = [](MySimpleListController *c) {
        QStringList out;
        for (const MySettingListItemData_c &r : c->list())
            out << r.title;
        return out;
    };
    WvnHideSettingPage page(nullptr, nullptr, nullptr, &nav);
    page.build(42);
    QCOMPARE(titles(page.controller()), (QStringList{"日志", "上传日志", "自定义服务器", "当前音乐播放信息", "Libmpv 控制台"}));
    QCOMPARE(page.controller()->list().first().leaderSvgImg, QString("info"));
    page.build(WvnHideSettingPage::adminUid);
    QCOMPARE(titles(page.controller()),
             (QStringList{"日志", "上传日志", "自定义服务器", "当前音乐播放信息", "Libmpv 控制台", "后台管理"}));
    const QList<int> routeRows{0, 2, 4, 5};
    for (int i = 0; i < routes.size(); ++i) {
        page.controller()->tap(routeRows.at(i));
        QCOMPARE(nav.currentRoute(), routes.at(i));
    }

    // nothing playing
    const auto texts = [](const QVariantList &lines) {
        QStringList out;
        for (const QVariant &l : lines)
            out << l.toMap().value("text").toString();
        return out;
    };
    QCOMPARE(texts(WvnHideSettingPage::playInfoLines(nullptr, nullptr)),
             (QStringList{"Song", "null", "UseAudioSrc", "null", "State - null", "IconSrc", "null"}));
    // a song whose source address carries a password: never shown
    SongEntity_c song(7, QStringLiteral("歌"), QStringLiteral("歌手"));
    song.audio = {SongAudioSrc_c(QStringLiteral("https://me:hunter2@dav.example/a.mp3"),
        SongAudioSrcInfo_c(MySrcType_e::Webdav, 1000))};
    const QStringList shown = texts(WvnHideSettingPage::playInfoLines(&song, nullptr));
    QVERIFY(shown.at(1).contains(QStringLiteral("dav.example")));
    QVERIFY2(!shown.at(1).contains(QStringLiteral("hunter2")), qPrintable(shown.at(1)));
}

WVN_TEST_MAIN(LogPageTest)
#include "log_page_test.moc"
