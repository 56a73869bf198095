// test-label: theme
#include "platform/color_scheme.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// Tests PortalColorScheme against a fake settings portal on a private dbus-daemon. FakePortal
// answers or holds the scheme's reads and sends SettingChanged, while the application palette
// supplies the fallback. Portal and scheme sit on separate connections in one thread, so nothing
// passes between them until the event loop runs, which the QTRY macros and drain see to. A test
// that wants a portal sets FakePortal's fields first, then registers the object and the service
// name, and only then builds the scheme.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's settings interface on a private bus: answers the colour scheme, or
// holds its answers back, or knows only the older Read.
class FakePortal : public QDBusVirtualObject {
public:
    uint value = 0;
    // When false, ReadOne gets an UnknownMethod error while Read is still served.
    bool hasReadOne = true;
    bool holdReplies = false;
    // Calls kept in order of arrival while holdReplies is set. Each message still carries what
    // createReply needs, so it can be answered much later.
    QList<QDBusMessage> held;
    QDBusConnection bus;

    explicit FakePortal(QDBusConnection c)
        : bus(std::move(c))
    {
    }

    QString introspect(const QString &) const override { return {}; }

    // Returning false leaves the message unhandled and the error reply to QtDBus; true means that
    // an answer was sent here or that the call was put into held.
    bool handleMessage(const QDBusMessage &msg, const QDBusConnection &connection) override
    {
        if (msg.interface() != kInterface)
            return false;
        if (msg.member() == QLatin1String("ReadOne") && !hasReadOne) {
            connection.send(msg.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne")));
            return true;
        }
        if (msg.member() != QLatin1String("ReadOne") && msg.member() != QLatin1String("Read"))
            return false;
        if (holdReplies)
            held << msg;
        else
            answer(msg, value);
        return true;
    }

    // Takes the number as an argument instead of reading value, so that a held call can be given
    // an older answer after changeTo has moved value on.
    void answer(const QDBusMessage &msg, uint v)
    {
        // The variant must hold a uint, since its C++ type decides the D-Bus type on the wire. For
        // 1, ReadOne sends variant(1) and Read sends variant(variant(1)).
        QVariant inner = QVariant::fromValue(v);
        // Read wraps the value once more than ReadOne
        if (msg.member() == QLatin1String("Read"))
            inner = QVariant::fromValue(QDBusVariant(inner));
        bus.send(msg.createReply(QVariant::fromValue(QDBusVariant(inner))));
    }

    // Stores the new number and announces it. With other ns or key arguments the signal is about a
    // different setting, but value is still overwritten.
    void changeTo(uint v, const QString &ns = QStringLiteral("org.freedesktop.appearance"),
        const QString &key = QStringLiteral("color-scheme"))
    {
        value = v;
        QDBusMessage sig = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        sig << ns << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(v)));
        bus.send(sig);
    }
};

// Every message sent to a connection before this call has been handled when it returns:
// the bus delivers in order, and the events they queued are run.
void drain(QDBusConnection &c)
{
    // A blocking call to the daemon itself, so it needs no other service; its reply comes behind
    // everything the bus had already routed to this connection.
    c.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // Handling one event may queue another, so a single pass would not be enough.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

QPalette paletteWithWindow(const QColor &c)
{
    QPalette p;
    p.setColor(QPalette::Window, c);
    return p;
}

} // namespace

class ColorSchemeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void readsThePortalAndFollowsItsSignal();
    void olderPortalWithoutReadOne();
    void withoutAPortalThePaletteDecides();
    void aLateFirstAnswerLosesToANewerChange();

private:
    // Opens a new connection to the private bus and notes its name for cleanup. Inside this class
    // it hides QObject::connect.
    QDBusConnection connect(const QString &name);
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
    std::unique_ptr<FakePortal> m_portal;
};

void ColorSchemeTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed");
    // a bus of our own: no desktop portal of the machine answers here
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_daemon.waitForReadyRead(10000));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void ColorSchemeTest::init()
{
    // The palette belongs to the whole application, so a dark one set by an earlier test would
    // otherwise carry over.
    QGuiApplication::setPalette(paletteWithWindow(Qt::white));
    m_portal = std::make_unique<FakePortal>(connect(QStringLiteral("portal")));
}

void ColorSchemeTest::cleanup()
{
    // The portal holds a handle to its connection, so it goes before the connections are closed by
    // name.
    m_portal.reset();
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
}

void ColorSchemeTest::cleanupTestCase()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QDBusConnection ColorSchemeTest::connect(const QString &name)
{
    // connectToBus returns the existing connection for a name already in use. The count separates
    // names within a test (portal0..., app1...), the time separates them between tests.
    const QString unique
        = name + QString::number(m_connections.size()) + QString::number(QDateTime::currentMSecsSinceEpoch());
    m_connections << unique;
    return QDBusConnection::connectToBus(m_address, unique);
}

void ColorSchemeTest::readsThePortalAndFollowsItsSignal()
{
    // In these tests 1 stands for dark, 2 for light and 0 for no preference.
    m_portal->value = 1;
    QVERIFY(m_portal->bus.registerVirtualObject(kPath, m_portal.get()));
    QVERIFY(m_portal->bus.registerService(kService));

    QDBusConnection app = connect(QStringLiteral("app"));
    PortalColorScheme scheme(app);
    QSignalSpy spy(&scheme, &ColorScheme::changed);
    QVERIFY(!scheme.isDark()); // the palette until the portal answers
    QTRY_VERIFY(scheme.isDark());
    QCOMPARE(scheme.portalValue(), std::optional<uint>(1));
    QCOMPARE(spy.count(), 1);
    m_portal->changeTo(2);
    QTRY_VERIFY(!scheme.isDark());
    QCOMPARE(spy.count(), 2);
    // other settings pass by
    m_portal->changeTo(1, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"));
    m_portal->changeTo(1, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"));
    m_portal->changeTo(2);
    QTRY_COMPARE(scheme.portalValue(), std::optional<uint>(2));
    QCOMPARE(spy.count(), 2);
    // no preference: the palette decides, and is followed
    m_portal->changeTo(0);
    QTRY_COMPARE(scheme.portalValue(), std::optional<uint>(0));
    QVERIFY(!scheme.isDark());
    QGuiApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x24)));
    QTRY_VERIFY(scheme.isDark());
    // The three are dark from the first answer, light from 2 and dark from the palette. The two
    // foreign settings added none, nor did the step from 2 to 0, as the white palette was light
    // too.
    QCOMPARE(spy.count(), 3);
    // a stated preference outranks the palette
    m_portal->changeTo(2);
    QTRY_VERIFY(!scheme.isDark());
}

void ColorSchemeTest::olderPortalWithoutReadOne()
{
    m_portal->value = 1;
    m_portal->hasReadOne = false;
    QVERIFY(m_portal->bus.registerVirtualObject(kPath, m_portal.get()));
    QVERIFY(m_portal->bus.registerService(kService));
    PortalColorScheme scheme(connect(QStringLiteral("app")));
    // The palette is white here, so dark can only have come from Read and its doubly wrapped
    // value.
    QTRY_VERIFY(scheme.isDark());
    QCOMPARE(scheme.portalValue(), std::optional<uint>(1));
}

void ColorSchemeTest::withoutAPortalThePaletteDecides()
{
    QGuiApplication::setPalette(paletteWithWindow(QColor(0x10, 0x10, 0x10)));
    QDBusConnection app = connect(QStringLiteral("app"));
    PortalColorScheme scheme(app);
    QVERIFY(scheme.isDark());
    QSignalSpy spy(&scheme, &ColorScheme::changed);
    // the failed call comes back as an error and leaves the palette's answer
    drain(app);
    QVERIFY(!scheme.portalValue());
    QVERIFY(scheme.isDark());
    QCOMPARE(spy.count(), 0);
    QGuiApplication::setPalette(paletteWithWindow(Qt::white));
    // Checked without running the loop: a palette change must be reported before setPalette
    // returns.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!scheme.isDark());
    // not connected to any bus at all
    PortalColorScheme offline(QDBusConnection(QStringLiteral("none")));
    QVERIFY(!offline.isDark());
}

void ColorSchemeTest::aLateFirstAnswerLosesToANewerChange()
{
    m_portal->value = 2;
    m_portal->holdReplies = true;
    QVERIFY(m_portal->bus.registerVirtualObject(kPath, m_portal.get()));
    QVERIFY(m_portal->bus.registerService(kService));
    QDBusConnection app = connect(QStringLiteral("app"));
    PortalColorScheme scheme(app);
    // Waits until the first read has reached the portal, so that the change below is certain to
    // come after the question.
    QTRY_COMPARE(m_portal->held.size(), 1);
    m_portal->changeTo(1);
    QTRY_VERIFY(scheme.isDark());
    // the first read was asked before the change and answers the older light
    m_portal->answer(m_portal->held.takeFirst(), 2);
    drain(m_portal->bus); // routed by the bus before the next line asks anything
    drain(app);
    QVERIFY(scheme.isDark());
    QCOMPARE(scheme.portalValue(), std::optional<uint>(1));
}

WVN_TEST_MAIN(ColorSchemeTest)
#include "color_scheme_test.moc"
