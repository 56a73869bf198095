// test-label: overlay
#include "entity/barrage_msg.h"
#include "support/test_support.h"

#include <QtEndian>

namespace {
// The text ends at its terminating zero, so "" gives a frame that is just the four header bytes.
QByteArray frameOf(const char *json)
{
    return BarrageMsg_c::frame(QByteArray(json));
}
} // namespace

// Checks the message text and the framing around it: a four-byte big-endian length, then that many
// bytes of payload. formJsonStr judges a single text, while BarrageFrameReader keeps state between
// feed calls, holding the bytes of an unfinished frame and staying broken once a length is over
// the cap.
class BarrageMsgTest : public QObject {
    Q_OBJECT
private slots:
    void wireForm();
    void parse_data();
    void parse();
    void reader_data();
    void reader();
    void oversizedFrameBreaksTheStream();
};

void BarrageMsgTest::wireForm()
{
    BarrageMsg_c m;
    m.cmd = 101;
    m.content = Json::object({{"id", 7}, {"content", "晴天"}});
    QCOMPARE(m.toJsonStr(), QStringLiteral("{\"cmd\":101,\"content\":{\"id\":7,\"content\":\"晴天\"}}"));
    // 晴天 is two characters but six UTF-8 bytes, so a length counted on the string instead of the
    // encoded bytes would come out 4 too small.
    const QByteArray f = m.toFrame();
    // the length counts UTF-8 bytes, big-endian
    QCOMPARE(qFromBigEndian<quint32>(f.constData()), quint32(f.size() - 4));
    QCOMPARE(f.mid(4), m.toJsonStr().toUtf8());
}

// An absent or null cmd is accepted and reads as -1, whereas a cmd of another type refuses the
// whole text, even a real such as 1.5. For refused texts the cmd column is a filler that parse()
// does not compare.
void BarrageMsgTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("cmd");
    QTest::newRow("command and content") << "{\"cmd\":1002,\"content\":3}" << true << qint64(1002);
    QTest::newRow("no cmd runs nothing") << "{\"content\":\"x\"}" << true << qint64(-1);
    QTest::newRow("null cmd") << "{\"cmd\":null}" << true << qint64(-1);
    QTest::newRow("real cmd") << "{\"cmd\":1.5}" << false << qint64(0);
    QTest::newRow("text cmd") << "{\"cmd\":\"2\"}" << false << qint64(0);
    QTest::newRow("array") << "[1,2]" << false << qint64(0);
    QTest::newRow("broken") << "{\"cmd\":" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void BarrageMsgTest::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, cmd);
    const auto m = BarrageMsg_c::formJsonStr(text);
    QCOMPARE(m.has_value(), ok);
    if (m)
        QCOMPARE(m->cmd, cmd);
}

void BarrageMsgTest::reader_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::addColumn<qsizetype>("pending");
    const QByteArray a = frameOf("{\"cmd\":1}");
    const QByteArray b = frameOf("{\"cmd\":110,\"content\":4}");
    QList<QByteArray> bytes;
    for (char c : a)
        bytes << QByteArray(1, c);
    QTest::newRow("one byte at a time") << bytes << QList<QByteArray>{"{\"cmd\":1}"} << qsizetype(0);
    QTest::newRow("split inside the header") << QList<QByteArray>{a.left(2), a.mid(2)} << QList<QByteArray>{"{\"cmd\":1}"}
                                            << qsizetype(0);
    QTest::newRow("two frames in one chunk") << QList<QByteArray>{a + b}
                                             << QList<QByteArray>{"{\"cmd\":1}", "{\"cmd\":110,\"content\":4}"} << qsizetype(0);
    // b.left(7) is the four header bytes and three of the payload; pending counts the header too,
    // hence 7.
    QTest::newRow("a frame and a half") << QList<QByteArray>{a + b.left(7)} << QList<QByteArray>{"{\"cmd\":1}"} << qsizetype(7);
    // the reader only cuts frames: a bad payload is handed on like any other and
    // the frames behind it are still read
    QTest::newRow("bad payload between good ones")
        << QList<QByteArray>{a + frameOf("{nope") + b}
        << QList<QByteArray>{"{\"cmd\":1}", "{nope", "{\"cmd\":110,\"content\":4}"} << qsizetype(0);
    QTest::newRow("empty payload") << QList<QByteArray>{frameOf("") + a} << QList<QByteArray>{"", "{\"cmd\":1}"}
                                   << qsizetype(0);
}

void BarrageMsgTest::reader()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, payloads);
    QFETCH(qsizetype, pending);
    BarrageFrameReader r;
    QList<QByteArray> got;
    // feed returns the payloads completed by that chunk, possibly none or several, so they are
    // gathered over all chunks before comparing.
    for (const QByteArray &c : chunks)
        got += r.feed(c);
    QCOMPARE(got, payloads);
    QCOMPARE(r.pending(), pending);
    QVERIFY(!r.broken());
}

void BarrageMsgTest::oversizedFrameBreaksTheStream()
{
    BarrageFrameReader r;
    QByteArray header(4, 0);
    qToBigEndian<quint32>(BarrageFrameReader::maxPayload + 1, header.data());
    // The header alone breaks the stream, with no payload byte behind it, and the good frame ahead
    // of it in the same chunk is still delivered.
    QVERIFY(r.feed(frameOf("{\"cmd\":1}") + header).size() == 1);
    QVERIFY(r.broken());
    // nothing after it is read, and nothing is kept waiting for it
    QVERIFY(r.feed(frameOf("{\"cmd\":2}")).isEmpty());
    QCOMPARE(r.pending(), 0);
    // a frame at the cap is still one
    BarrageFrameReader atCap;
    QCOMPARE(atCap.feed(BarrageMsg_c::frame(QByteArray(BarrageFrameReader::maxPayload, ' '))).size(), 1);
    QVERIFY(!atCap.broken());
}

WVN_TEST_MAIN(BarrageMsgTest)
#include "barrage_msg_test.moc"
