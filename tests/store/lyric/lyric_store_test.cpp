// test-label: lyric
// Lyric files as the store reads them: only regular files of a bounded size, decoded
// by the codec's own reading.
#include "quillon/util/logger.h"
#include "store/lyric/lyric_store.h"
#include "support/file_fixture.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

// Puts one thing at a lyric path in a fresh temporary folder, loads it through LyricStore, then
// compares the number of parsed lines and of skip warnings with the row. lyricFiles_data supplies
// the rows and Qt Test runs lyricFiles once for each, pairing the two by name. Only what stands at
// the path changes: text in three encodings, things that are not regular files, an oversized file,
// or nothing.
class LyricStoreTest : public QObject {
    Q_OBJECT
private slots:
    void lyricFiles_data();
    void lyricFiles();
};

void LyricStoreTest::lyricFiles_data()
{
    // Selects the branch in lyricFiles that prepares the path. "missing" has no branch there, so
    // nothing is created for it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lines"); // -1: no lyric
    QTest::addColumn<bool>("told");  // the log says why it was skipped
    QTest::newRow("UTF-8") << "utf8" << 2 << false;
    QTest::newRow("UTF-16 without a byte-order mark") << "utf16le" << 2 << false;
    QTest::newRow("UTF-16 big-endian without a mark") << "utf16be" << 2 << false;
    QTest::newRow("a named pipe: no worker waits for a writer") << "fifo" << -1 << true;
    QTest::newRow("a link to a device without end") << "zero" << -1 << true;
    QTest::newRow("larger than the limit") << "huge" << -1 << true;
    QTest::newRow("a link to a folder") << "folder" << -1 << true;
    QTest::newRow("missing") << "missing" << -1 << false;
}

void LyricStoreTest::lyricFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, lines);
    QFETCH(bool, told);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("歌.lrc"));
    const QString text = QStringLiteral("[00:01.00]第一行\n[00:02.00]second\n");
    if (kind == u"utf8") {
        writeTestFile(path, text.toUtf8());
    } else if (kind.startsWith(u"utf16")) {
        // Without the WriteBom flag the encoder emits no byte-order mark, so the reader has only
        // the text bytes to tell the byte order from.
        QStringEncoder encoder(kind == u"utf16le" ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        writeTestFile(path, encoder.encode(text));
    } else if (kind == u"fifo") {
        // A plain blocking open of a pipe for reading waits until someone opens it for writing.
        // Nobody does here, so such an open would hang the load.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"huge") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(LyricStore::maxLyricFileBytes + 1)); // sparse: no disk taken
    } else if (kind == u"folder") {
        QVERIFY(QFile::link(dir.path(), path));
    }
    LyricEntity_c record;
    record.type = 101;
    record.src_info.src_position = path;
    LyricStore store;
    LogCapture logs;
    const auto lyric = wait(store.loadLyricSrc(record));
    // No lyric maps to -1, which keeps it apart from a lyric that was read but has zero lines.
    QCOMPARE(lyric ? int(lyric->lrc.size()) : -1, lines);
    if (lines > 0)
        QCOMPARE(lyric->lrc.first().content, QStringLiteral("第一行"));
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("歌词文件已跳过")), told ? 1 : 0);
}

WVN_TEST_MAIN(LyricStoreTest)
#include "lyric_store_test.moc"
