// test-label: cache
#include "support/file_fixture.h"
#include "support/test_support.h"

#include "quillon/util/files.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Returns the text as bytes of the given encoding, with a byte order mark in front if bom is set.
// The decoding rows use it to offer the same text with and without a mark.
QByteArray encode(QStringConverter::Encoding enc, const QString &text, bool bom)
{
    QStringEncoder e(enc, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return e.encode(text);
}

// Decoded text is compared whole, so the CR LF line ends must come back unchanged.
const QString lyric = QStringLiteral("[00:12.34]故事的小黄花\r\n从出生那年就飘着\r\n");
// the same text in GBK: an even number of bytes, so it could be misread as UTF-16
const QByteArray lyricGbk = QByteArray::fromHex(
    "5b30303a31322e33345db9cacac2b5c4d0a1bbc6bba80d0ab4d3b3f6c9fac4c7c4eabecdc6aed7c50d0a");

} // namespace

// Checks the MyFiles functions for names, joined paths, text decoding, MIME types and folder
// sizes, mostly from tables. Qt Test runs a slot once per row of the slot with the same name plus
// _data, and QFETCH reads the columns by name, so names and types must agree on both sides. Where
// a function may return no value, the table writes "-" and the test maps an empty optional to it
// with value_or(). The link tests build real folders in a QTemporaryDir, which is deleted when the
// slot returns.
class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void fileNames_data();
    void fileNames();
    void safeFileName_data();
    void safeFileName();
    void joinUnderStaysInside_data();
    void joinUnderStaysInside();
    void canonicalCheckSeesThroughLinks();
    void decoding_data();
    void decoding();
    void decodingLogsEveryFailedStep();
    void mimeTypes_data();
    void mimeTypes();
    void dirSize();
};

void FilesTest::fileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("ext"); // "-" for none
    QTest::addColumn<QString>("dir");
    QTest::newRow("windows path") << "C:\\a\\song.mp3" << "song.mp3" << "song" << "mp3" << "C:\\a\\";
    // A separator at the end does not make the name empty: the last part before it counts, and the
    // folder is what precedes that part.
    QTest::newRow("trailing separator") << "C:/music/" << "music" << "music" << "-" << "C:/";
    // A path without a separator is returned whole as its own folder path. A dot with nothing
    // after it is no extension and stays in the stem.
    QTest::newRow("final dot kept") << "song." << "song." << "song." << "-" << "song.";
    // Stem and extension follow different rules here: the stem is cut at the dot and becomes
    // empty, yet no extension is reported.
    QTest::newRow("leading dot") << ".flac" << ".flac" << "" << "-" << ".flac";
    QTest::newRow("two dots") << "/x/a.tar.gz" << "a.tar.gz" << "a.tar" << "gz" << "/x/";
    QTest::newRow("mixed separators") << "a/b\\c" << "c" << "c" << "-" << "a/b\\";
    QTest::newRow("chinese") << "D:/音乐/晴天 - 周杰伦.flac" << "晴天 - 周杰伦.flac" << "晴天 - 周杰伦" << "flac"
                             << "D:/音乐/";
    QTest::newRow("one character") << "/a" << "a" << "a" << "-" << "/";
    QTest::newRow("empty") << "" << "" << "" << "-" << "";
    QTest::newRow("only separators") << "//" << "" << "" << "-" << "//";
}

void FilesTest::fileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(QString, ext);
    QFETCH(QString, dir);
    QCOMPARE(MyFiles::getFileName(path), name);
    QCOMPARE(MyFiles::getFileName(path, true), stem);
    // The extension is asked of the bare name, so separators play no part in it.
    QCOMPARE(MyFiles::getFileNameEXT(name).value_or(QStringLiteral("-")), ext);
    QCOMPARE(MyFiles::getFileDirPath(path), dir);
}

void FilesTest::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("chinese title kept") << "晴天 - 周杰伦.mp3" << "晴天 - 周杰伦.mp3";
    QTest::newRow("punctuation kept") << "Live: A & B (2020)?.flac" << "Live: A & B (2020)?.flac";
    QTest::newRow("inner dots kept") << "a..b" << "a..b";
    // Dots are replaced only when the whole name is "." or "..", which a file system reads as a
    // folder. Elsewhere they stay, as in "a..b".
    QTest::newRow("parent") << ".." << "__";
    QTest::newRow("current") << "." << "_";
    QTest::newRow("empty") << "" << "_";
    // Turning the separators into "_" is enough here: without them the dots are plain characters
    // of one long name.
    QTest::newRow("climbing path") << "../../etc/passwd" << ".._.._etc_passwd";
    QTest::newRow("windows climbing path") << "..\\..\\boot.ini" << ".._.._boot.ini";
    QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd";
    QTest::newRow("controls") << QStringLiteral("a\nb\tc\x7f") << "a_b_c_";
    // The length 3 is passed because the text holds a NUL, at which a search for the end would
    // stop.
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3) << "a_b";
    // Windows reserves these names for devices in any letter case and also with an extension, so
    // an underscore is put in front.
    QTest::newRow("reserved device") << "CON" << "_CON";
    QTest::newRow("reserved with extension") << "nul.mp3" << "_nul.mp3";
    QTest::newRow("reserved numbered") << "LPT1.lrc" << "_LPT1.lrc";
    // The numbered device names take a single digit, so COM10 is an ordinary name.
    QTest::newRow("not reserved") << "COM10.mp3" << "COM10.mp3";
    QTest::newRow("word starting like one") << "Console.mp3" << "Console.mp3";
}

void FilesTest::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(MyFiles::safeFileName(name), safe);
    // What safeFileName() returns must also pass the check of isSafeFileName(), or the two would
    // disagree about the same name.
    QVERIFY(MyFiles::isSafeFileName(safe));
    const QString base = QStringLiteral("/srv/base");
    const auto joined = MyFiles::joinUnder(base, MyFiles::safeFileName(name));
    QVERIFY(joined);
    // The parent of the joined path is the base itself, which shows that the name added exactly
    // one level.
    QCOMPARE(QFileInfo(*joined).absolutePath(), base);
}

void FilesTest::joinUnderStaysInside_data()
{
    QTest::addColumn<QString>("base");     // "base", or "baselink": a link to it
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("joined"); // after the base; "-": refused
    QTest::newRow("name") << "base" << "a.mp3" << "/a.mp3";
    // The base and the relative path are joined with one more "/" and nothing is tidied up, so the
    // result keeps the doubled separators.
    QTest::newRow("doubled separators stay") << "base" << "/music//a.mp3" << "//music//a.mp3";
    QTest::newRow("down and up inside") << "base" << "x/../a" << "/x/../a";
    QTest::newRow("parent") << "base" << ".." << "-";
    // "base2" begins with the same letters as "base", so a plain comparison of text prefixes would
    // wrongly accept it.
    QTest::newRow("sibling") << "base" << "../base2/a" << "-";
    QTest::newRow("deep climb") << "base" << "music/../../../etc" << "-";
    // The result must lie below the base. A path that comes out as the base itself is refused, and
    // so is the empty one.
    QTest::newRow("the base itself") << "base" << "." << "-";
    QTest::newRow("empty") << "base" << "" << "-";
    // links are followed as the system follows them
    QTest::newRow("through a link out") << "base" << "link/x" << "-";
    QTest::newRow("a link out, then up") << "base" << "link/.." << "-";
    // Judged by its text this is base/base/a, inside the base. On disk "link" leads to
    // outside/dir, so ".." gives outside and the path ends at outside/base/a.
    QTest::newRow("a link out, up and back in") << "base" << "link/../base/a" << "-";
    QTest::newRow("the link out itself") << "base" << "link" << "-";
    // "new" does not exist, so the part before ".." cannot be looked up on disk. The check still
    // has to go on and find the link after it.
    QTest::newRow("a missing folder, up, then the link") << "base" << "new/../link/x" << "-";
    // "up" leads to the parent of the base, and "base/a" comes back in. The end point is inside,
    // yet the path is refused because it leaves the base on its way.
    QTest::newRow("a relative link to the parent") << "base" << "up/base/a" << "-";
    QTest::newRow("a dangling link") << "base" << "dangling/x" << "-";
    QTest::newRow("a link inside") << "base" << "inlink/x" << "/inlink/x";
    // "inlink" stands for base/in/deep, so ".." gives base/in and the path ends at base/in/a. It
    // is accepted, and returned as written, not resolved.
    QTest::newRow("up from a link inside") << "base" << "inlink/../a" << "/inlink/../a";
    // Links in the base's own path are fine: the check starts from where the base really is, while
    // the result keeps the name baselink.
    QTest::newRow("a base that is a link") << "baselink" << "in/a" << "/in/a";
    QTest::newRow("a base that is a link, climbing out") << "baselink" << "../base/a" << "-";
}

void FilesTest::joinUnderStaysInside()
{
    QFETCH(QString, base);
    QFETCH(QString, relative);
    QFETCH(QString, joined);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QVERIFY(QDir().mkpath(root + "/base/in/deep"));
    QVERIFY(QDir().mkpath(root + "/outside/dir"));
    QVERIFY(QFile::link(root + "/outside/dir", root + "/base/link"));
    QVERIFY(QFile::link(root + "/base/in/deep", root + "/base/inlink"));
    QVERIFY(QFile::link(root + "/nothing", root + "/base/dangling"));
    // The target is stored as the text "..", which the system reads relative to the folder that
    // holds the link, so it means root.
    QVERIFY(QFile::link("..", root + "/base/up"));
    QVERIFY(QFile::link(root + "/base", root + "/baselink"));
    const QString b = root + u'/' + base;
    QCOMPARE(MyFiles::joinUnder(b, relative).value_or("-"), joined == "-" ? joined : b + joined);

    // a folder made under the base never goes through the link
    const bool made = bool(MyFiles::makeFolderUnder(b, relative + "/made"));
    // "." and "" are refused as targets, but with "/made" added they name a folder below the base
    // and may be created. The other refused paths stay refused.
    QCOMPARE(made, joined != "-" || relative == "." || relative.isEmpty());
    // Nothing may have been created behind the link, whatever makeFolderUnder() returned.
    QVERIFY(QDir(root + "/outside/dir").isEmpty());
}

void FilesTest::canonicalCheckSeesThroughLinks()
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + "/base";
    writeTestFile(base + "/in/a", QByteArray(1, 'x'));
    writeTestFile(tmp.path() + "/outside/b", QByteArray(1, 'x'));
    QVERIFY(QFile::link(tmp.path() + "/outside", base + "/link"));
    QVERIFY(MyFiles::isInsideCanonical(base + "/in/a", base));
    // Doubled and trailing separators vanish in the canonical form, so they do not change the
    // answer.
    QVERIFY(MyFiles::isInsideCanonical(base + "//in//", base));
    QVERIFY(!MyFiles::isInsideCanonical(base + "/link", base));
    QVERIFY(!MyFiles::isInsideCanonical(base + "/link/b", base));
    QVERIFY(!MyFiles::isInsideCanonical(base + "/in/../../outside/b", base));
    QVERIFY(!MyFiles::isInsideCanonical(base, base));
    // A path that does not exist has no canonical form, so the answer is false even though its
    // text lies below the base.
    QVERIFY(!MyFiles::isInsideCanonical(base + "/missing", base));
}

void FilesTest::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // fileText is what decodeFileText() must give, anyText what decodeAnyText() must give for the
    // same bytes.
    QTest::addColumn<QString>("fileText"); // "-" for none
    QTest::addColumn<QString>("anyText");
    const QString zh = QStringLiteral("晴天 - 周杰伦\n");
    QTest::newRow("utf-8") << zh.toUtf8() << zh << zh;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + zh.toUtf8() << zh << zh;
    QTest::newRow("utf-16le mark") << encode(QStringConverter::Utf16LE, zh, true) << zh << zh;
    QTest::newRow("utf-16be mark") << encode(QStringConverter::Utf16BE, zh, true) << zh << zh;
    QTest::newRow("utf-32le mark") << encode(QStringConverter::Utf32LE, zh, true) << zh << zh;
    QTest::newRow("utf-32be mark") << encode(QStringConverter::Utf32BE, zh, true) << zh << zh;
    // without a mark only the reader of unknown bytes tries UTF-16 and UTF-32
    QTest::newRow("utf-16le latin") << encode(QStringConverter::Utf16LE, "abc\r\n", false) << "-" << "abc\r\n";
    QTest::newRow("utf-16le chinese") << encode(QStringConverter::Utf16LE, zh, false) << "-" << zh;
    QTest::newRow("utf-32le latin") << encode(QStringConverter::Utf32LE, "ab", false) << "-" << "ab";
    QTest::newRow("gbk name") << QByteArray::fromHex("d6dcbddcc2d7") << "周杰伦" << "周杰伦";
    // Four bytes are also a whole number of UTF-16 and UTF-32 units, so the length alone cannot
    // rule those encodings out.
    QTest::newRow("gbk two characters") << QByteArray::fromHex("c7e7ccec") << "晴天" << "晴天";
    QTest::newRow("gbk lyric") << lyricGbk << lyric << lyric;
    QTest::newRow("gbk with ascii") << QByteArray("Jay ") + QByteArray::fromHex("d6dcbddcc2d7") << "Jay 周杰伦"
                                    << "Jay 周杰伦";
    QTest::newRow("empty") << QByteArray() << "" << "";
    // Three bytes do not make whole UTF-16 or UTF-32 units, 0x81 cannot begin a UTF-8 sequence,
    // and 0x20 cannot be the second byte of a GBK pair.
    QTest::newRow("no encoding") << QByteArray("\x81\x20\xFF") << "-" << "-";
}

void FilesTest::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileText);
    QFETCH(QString, anyText);
    QCOMPARE(MyFiles::decodeFileText(bytes).text.value_or(QStringLiteral("-")), fileText);
    QCOMPARE(MyFiles::decodeAnyText(bytes).text.value_or(QStringLiteral("-")), anyText);
}

void FilesTest::decodingLogsEveryFailedStep()
{
    // Lists the prefixes of the failed steps in the order they were tried. A step without an error
    // text replaces the whole list, so the comparison fails and shows why.
    const auto prefixes = [](const MyFiles::Decoded &d) {
        QStringList out;
        for (const auto &f : d.failures) {
            out << f.prefix;
            if (f.error.isEmpty())
                return QStringList{QStringLiteral("empty error")};
        }
        return out;
    };
    // Without a mark the file reader goes from UTF-8 straight to GBK, so one failure is logged
    // before the GBK step succeeds.
    QCOMPARE(prefixes(MyFiles::decodeFileText(lyricGbk)), QStringList{"utf-8 decode faild"});
    QCOMPARE(prefixes(MyFiles::decodeAnyText(lyricGbk)),
        (QStringList{"utf-8 decode faild", "utf-16 decode faild", "utf-32 decode faild"}));
    // UTF-32 with its mark also starts with the UTF-16 mark
    QCOMPARE(prefixes(MyFiles::decodeFileText(encode(QStringConverter::Utf32LE, "ab", true))),
        (QStringList{"utf-8 decode faild", "utf-16 decode faild"}));
    const QByteArray none("\x81\x20\xFF");
    QCOMPARE(prefixes(MyFiles::decodeFileText(none)), (QStringList{"utf-8 decode faild", "gbk decode faild"}));
    QCOMPARE(prefixes(MyFiles::decodeAnyText(none)),
        (QStringList{"utf-8 decode faild", "utf-16 decode faild", "utf-32 decode faild", "gbk decode faild"}));
}

void FilesTest::mimeTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header"); // empty: none given
    QTest::addColumn<QString>("mime");      // "-" for none
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    QTest::newRow("by extension") << "a/song.mp3" << QByteArray() << "audio/mpeg";
    QTest::newRow("flac") << "x.flac" << QByteArray() << "audio/flac";
    QTest::newRow("signature wins") << "cover.jpg" << png << "image/png";
    QTest::newRow("signature without a name") << "" << png << "image/png";
    // Bytes that match no known signature do not hide the extension, which then decides.
    QTest::newRow("text bytes are no signature") << "x.flac" << QByteArray("hello") << "audio/flac";
    QTest::newRow("unknown") << "file.zzqq" << QByteArray() << "-";
    QTest::newRow("no extension") << "editImg" << QByteArray() << "-";
}

void FilesTest::mimeTypes()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QString, mime);
    // An empty column becomes nullopt, so these rows test a call without a header, not one with an
    // empty header.
    const auto h = header.isEmpty() ? std::nullopt : std::optional<QByteArray>(header);
    QCOMPARE(MyFiles::getFileMimeType(path, h).value_or(QStringLiteral("-")), mime);
}

void FilesTest::dirSize()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/root";
    writeTestFile(root + "/a", QByteArray(100, 'x'));
    writeTestFile(root + "/sub/b", QByteArray(20, 'x'));
    writeTestFile(root + "/sub/deeper/.hidden", QByteArray(3, 'x'));
    writeTestFile(root + "/empty/.keep", QByteArray(0, 'x'));
    writeTestFile(tmp.path() + "/outside/big", QByteArray(5000, 'x'));
    QVERIFY(QFile::link(tmp.path() + "/outside", root + "/linkedDir"));
    QVERIFY(QFile::link(tmp.path() + "/outside/big", root + "/linkedFile"));
    const auto size = MyFiles::dirSize(root);
    // 100 + 20 + 3 + 0 = 123: hidden files and subfolders count, while the 5000 bytes behind the
    // two links do not.
    QCOMPARE(size.bytes, 123);
    QVERIFY(!size.error);
    QCOMPARE(MyFiles::dirSize(tmp.path() + "/missing").bytes, 0);
    QCOMPARE(MyFiles::dirSize(root + "/a").bytes, 0); // a file is no folder
}

WVN_TEST_MAIN(FilesTest)
#include "files_test.moc"
