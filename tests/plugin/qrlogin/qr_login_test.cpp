// test-label: videoviews
// The QR sign-in machine on scripted codes and the manual clock, and the QR picture
// read back by a QR reader of the system.
#include "app/qrlogin/qr_login_sheet.h"
#include "plugin/qrlogin/qr_image.h"
#include "plugin/qrlogin/qr_login.h"
#include "support/qr_reader.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Poll = IQrLoginSource::Poll;

// Answers fetches and polls from scripts; past the end of a script, a fresh code and
// Waiting. A held poll waits until released.
class ScriptedQrSource final : public IQrLoginSource {
public:
    QList<bool> fetchOk;      // per fetch: whether it gives a code
    QList<Poll> polls;
    int fetches = 0;
    QStringList polled;       // keys, in order
    int completes = 0;
    bool holdPolls = false;
    std::function<void()> release;

    bool pictures = false;    // the codes come as pictures at their addresses

    QCoro::Task<std::optional<Code>> fetchCode() override
    {
        const int n = fetches++;
        if (n < fetchOk.size() && !fetchOk[n])
            co_return std::nullopt;
        co_return Code{QStringLiteral("https://qr.test/%1").arg(n + 1), QStringLiteral("key-%1").arg(n + 1), pictures};
    }
    QCoro::Task<Poll> poll(QString key) override
    {
        polled << key;
        if (holdPolls) {
            struct Hold {
                ScriptedQrSource *s;
                bool await_ready() const { return false; }
                void await_suspend(std::coroutine_handle<> h) { s->release = [h] { h.resume(); }; }
                void await_resume() const {}
            };
            co_await Hold{this};
        }
        co_return polls.isEmpty() ? Poll::Waiting : polls.takeFirst();
    }
    QCoro::Task<> complete() override
    {
        ++completes;
        co_return;
    }
    QString scanTip() const override { return QStringLiteral("扫码"); }
    QString confirmTip() const override { return QStringLiteral("确认"); }
};

} // namespace

class QrLoginTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_clock = std::make_unique<ManualClock>(); }
    void cleanup()
    {
        Clock::install(nullptr);
        m_clock.reset();
    }
    void machine_data();
    void machine();
    void closingStopsEverything();
    void picturesOfCodes();
    void pictureReadsBack();
    void codeViewShowsTheServicePicture();

private:
    std::unique_ptr<ManualClock> m_clock;
};

void QrLoginTest::machine_data()
{
    QTest::addColumn<QList<bool>>("fetchOk");
    QTest::addColumn<QList<Poll>>("polls");
    QTest::addColumn<int>("passes");    // after the first
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("url");   // empty: the loading dots
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QStringList>("polled");
    QTest::addColumn<int>("completes");
    QTest::newRow("waiting for the scan") << QList<bool>{} << QList<Poll>{Poll::Waiting, Poll::Waiting} << 2
                                          << int(QrcodeLoginState_e::WaitScan) << "https://qr.test/1" << "扫码"
                                          << QStringList{"key-1", "key-1"} << 0;
    QTest::newRow("scanned") << QList<bool>{} << QList<Poll>{Poll::Scanned} << 2
                             << int(QrcodeLoginState_e::WaitConfirm) << "https://qr.test/1" << "确认"
                             << QStringList{"key-1", "key-1"} << 0;
    QTest::newRow("confirmed: finished, polled no more") << QList<bool>{} << QList<Poll>{Poll::Scanned, Poll::Confirmed}
                                                         << 5 << int(QrcodeLoginState_e::Finish) << "https://qr.test/1"
                                                         << "确认" << QStringList{"key-1", "key-1"} << 1;
    QTest::newRow("expired: a new code at once")
        << QList<bool>{} << QList<Poll>{Poll::Expired} << 2 << int(QrcodeLoginState_e::WaitScan) << "https://qr.test/2"
        << "扫码" << QStringList{"key-1", "key-2"} << 0;
    QTest::newRow("scanned, then expired: the new code waits for its scan")
        << QList<bool>{} << QList<Poll>{Poll::Scanned, Poll::Expired} << 2 << int(QrcodeLoginState_e::WaitScan)
        << "https://qr.test/2" << "扫码" << QStringList{"key-1", "key-1"} << 0;
    QTest::newRow("expired, its new code fails: dots, then a retry each second")
        << QList<bool>{true, false, false, true} << QList<Poll>{Poll::Expired} << 3
        << int(QrcodeLoginState_e::WaitScan) << "https://qr.test/4" << "扫码" << QStringList{"key-1"} << 0;
    QTest::newRow("the expired code is never shown or polled again")
        << QList<bool>{true, false, false, false, false} << QList<Poll>{Poll::Expired} << 4
        << int(QrcodeLoginState_e::WaitGetQrCode) << "" << "扫码" << QStringList{"key-1"} << 0;
    QTest::newRow("no code at first: dots until one comes") << QList<bool>{false, false, true} << QList<Poll>{} << 2
                                                            << int(QrcodeLoginState_e::WaitScan) << "https://qr.test/3"
                                                            << "扫码" << QStringList() << 0;
}

void QrLoginTest::machine()
{
    QFETCH(QList<bool>, fetchOk);
    QFETCH(QList<Poll>, polls);
    QFETCH(int, passes);
    QFETCH(int, state);
    QFETCH(QString, url);
    QFETCH(QString, tip);
    QFETCH(QStringList, polled);
    QFETCH(int, completes);
    auto source = std::make_shared<ScriptedQrSource>();
    source->fetchOk = fetchOk;
    source->polls = polls;
    QrLoginMachine machine(source);
    QSignalSpy finished(&machine, &QrLoginMachine::finished);
    machine.start();
    QCOMPARE(machine.state(), fetchOk.value(0, true) ? QrcodeLoginState_e::WaitScan : QrcodeLoginState_e::WaitGetQrCode);
    // one pass a second on the program's clock, none in between
    for (int i = 0; i < passes; ++i) {
        m_clock->advance(999);
        m_clock->advance(1);
    }
    QCOMPARE(machine.stateCode(), state);
    QCOMPARE(machine.url(), url);
    QCOMPARE(machine.tip(), tip);
    QCOMPARE(source->polled, polled);
    QCOMPARE(source->completes, completes);
    QCOMPARE(finished.size(), completes);
    if (state == int(QrcodeLoginState_e::Finish))
        QCOMPARE(m_clock->pendingTimers(), 0);
    // the sheet closes: the loop ends at its next check
    machine.close();
    m_clock->advance(1000);
    QCOMPARE(m_clock->pendingTimers(), 0);
}

void QrLoginTest::closingStopsEverything()
{
    auto source = std::make_shared<ScriptedQrSource>();
    source->polls = {Poll::Confirmed};
    source->holdPolls = true;
    auto machine = std::make_unique<QrLoginMachine>(source);
    machine->start();
    m_clock->advance(1000); // the poll goes out and waits for its answer
    QCOMPARE(source->polled.size(), 1);
    machine->close(); // the user closes the sheet while the poll is out
    source->release();
    QCOMPARE(source->completes, 0); // its answer came too late to sign in
    m_clock->advance(5000);
    QCOMPARE(source->polled.size(), 1);
    QCOMPARE(m_clock->pendingTimers(), 0);

    // a sheet that goes away with a poll out: the answer finds nothing to act on
    auto again = std::make_shared<ScriptedQrSource>();
    again->holdPolls = true;
    again->polls = {Poll::Confirmed};
    machine = std::make_unique<QrLoginMachine>(again);
    machine->start();
    m_clock->advance(1000);
    machine.reset();
    again->release();
    QCOMPARE(again->completes, 0);
}

// A code that a service hands out as a picture counts once its picture has been read;
// one whose picture cannot be read is no code (dots, and another code next pass).
void QrLoginTest::picturesOfCodes()
{
    auto source = std::make_shared<ScriptedQrSource>();
    source->pictures = true;
    QStringList asked;
    const QrLoginMachine::PictureFn saved = QrLoginMachine::pictureLoader();
    QrLoginMachine::pictureLoader() = [&asked](QString url) -> QCoro::Task<QImage> {
        asked << url;
        co_return asked.size() == 1 ? QImage() : QrImage::encode(QStringLiteral("link-of-") + url, 4, 4);
    };
    QrLoginMachine machine(source);
    machine.start();
    QCOMPARE(machine.state(), QrcodeLoginState_e::WaitGetQrCode);
    QVERIFY(machine.url().isEmpty());
    QVERIFY(machine.picture().isNull());
    m_clock->advance(1000);
    QrLoginMachine::pictureLoader() = saved;
    QCOMPARE(asked, (QStringList{"https://qr.test/1", "https://qr.test/2"}));
    QCOMPARE(machine.state(), QrcodeLoginState_e::WaitScan);
    QCOMPARE(machine.url(), QStringLiteral("https://qr.test/2"));
    QCOMPARE(machine.key(), std::optional<QString>("key-2"));
    QCOMPARE(machine.picture(), QrImage::encode(QStringLiteral("link-of-https://qr.test/2"), 4, 4));
    machine.close();
    m_clock->advance(1000);
}

// The sheet's code view shows a service's picture as it is: a phone reads the link
// inside it, not the address the picture was read from.
void QrLoginTest::codeViewShowsTheServicePicture()
{
    QVERIFY2(!QrReader::program().isEmpty(), "zbarimg (zbar-tools) is not installed; scripts/setup installs it");
    const QString link = QStringLiteral("https://open.example.test/o/oauth/authorize?sid=sid-7");
    QrCodeView view;
    view.setSize(QSizeF(420, 420));
    view.setText(QStringLiteral("https://open.example.test/oauth/qrcode/sid-7"));
    view.setPicture(QVariant(QrImage::encode(link, 3, 4)));
    QImage shown(420, 420, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        view.paint(&painter);
    }
    QCOMPARE(QrReader::read(shown), std::optional<QString>(link));
    // without a picture the view draws the text's own code
    view.setPicture(QVariant());
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        view.paint(&painter);
    }
    QCOMPARE(QrReader::read(shown), std::optional<QString>(view.text()));
}

void QrLoginTest::pictureReadsBack()
{
    const QString zbarimg = QrReader::program();
    QVERIFY2(!zbarimg.isEmpty(), "zbarimg (zbar-tools) is not installed; scripts/setup installs it");
    const QString url = QStringLiteral(
        "https://passport.example.test/h5-app/passport/login/scan?navhide=1&qrcode_key=0123456789abcdef0123456789abcdef&from=");
    const QImage image = QrImage::encode(url, 6, 4);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), image.height());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(image.save(file));
    QProcess reader;
    reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), url);
    QVERIFY(QrImage::encode(QString()).isNull());
}

WVN_TEST_MAIN(QrLoginTest)
#include "qr_login_test.moc"
