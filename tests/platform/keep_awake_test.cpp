// test-label: settings
// test-dbus
#include "platform/keep_awake.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDBusConnection>

namespace {

// The desktop's screen saver service as GNOME or KDE serve it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList applications;
    QList<uint> released;
    QSet<uint> held;
public slots:
    // The slot's name and argument types are the D-Bus method that callers see, so renaming it
    // changes the service.
    uint Inhibit(const QString &application, const QString &reason)
    {
        Q_UNUSED(reason);
        applications << application;
        held.insert(++m_next);
        return m_next;
    }
    void UnInhibit(uint cookie)
    {
        released << cookie;
        held.remove(cookie);
    }

private:
    // Raised before use, so the first cookie of each fresh fake is 41.
    uint m_next = 40;
};

} // namespace

class KeepAwakeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void inhibitAndRelease();
    void overlappingRequestsSettleOnTheNewest();
    void releasedWhenGone();
    void noService();

private:
    // Looks up the connection that initTestCase opened under this name.
    QDBusConnection desktop() { return QDBusConnection(QStringLiteral("desktop")); }
    std::unique_ptr<FakeScreenSaver> m_saver;
};

void KeepAwakeTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")).isConnected());
}

void KeepAwakeTest::init()
{
    m_saver = std::make_unique<FakeScreenSaver>();
    // The object is in place before the name is claimed, so whoever sees the service finds it
    // ready; cleanup goes the other way round.
    QVERIFY(desktop().registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_saver.get(),
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(desktop().registerService(QLatin1String(ScreenSaverKeepAwake::service)));
}

void KeepAwakeTest::cleanup()
{
    desktop().unregisterService(QLatin1String(ScreenSaverKeepAwake::service));
    desktop().unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    m_saver.reset();
}

void KeepAwakeTest::inhibitAndRelease()
{
    ScreenSaverKeepAwake k;
    QVERIFY(!k.isKeepAwake());
    QVERIFY(wait(k.setKeepAwake(true)));
    QVERIFY(k.isKeepAwake());
    QCOMPARE(m_saver->applications, QStringList{QStringLiteral("TavrinMusic")});
    // asking again holds the same inhibition
    QVERIFY(wait(k.setKeepAwake(true)));
    QCOMPARE(m_saver->applications.size(), 1);
    // The awaited result is the state reached, not success: false means that nothing is held any
    // more.
    QVERIFY(!wait(k.setKeepAwake(false)));
    // The cookie given back must be the one Inhibit returned.
    QCOMPARE(m_saver->released, QList<uint>{41});
    QVERIFY(m_saver->held.isEmpty());
    QVERIFY(k.lastError().isEmpty());
}

void KeepAwakeTest::overlappingRequestsSettleOnTheNewest()
{
    ScreenSaverKeepAwake k;
    // Neither request is awaited before the next is made, so the second arrives while the first is
    // still under way.
    auto on = k.setKeepAwake(true);
    auto off = k.setKeepAwake(false);
    // both end with the newest wish: nothing held, no cookie left behind
    QVERIFY(!wait(std::move(off)));
    QVERIFY(!wait(std::move(on)));
    QVERIFY(m_saver->held.isEmpty());
    auto again = k.setKeepAwake(true);
    auto stop = k.setKeepAwake(false);
    auto last = k.setKeepAwake(true);
    QVERIFY(wait(std::move(last)));
    QVERIFY(wait(std::move(again)));
    // This one asked for false but reports true, because the later request settled the state for
    // all three.
    QVERIFY(wait(std::move(stop)));
    // Exactly one cookie: a second Inhibit left unreleased would show up here.
    QCOMPARE(m_saver->held.size(), 1);
}

void KeepAwakeTest::releasedWhenGone()
{
    {
        ScreenSaverKeepAwake k;
        QVERIFY(wait(k.setKeepAwake(true)));
    }
    // The release crosses the bus after the object is gone, hence the retry.
    QTRY_VERIFY(m_saver->held.isEmpty());
}

void KeepAwakeTest::noService()
{
    // Takes the service off the bus for this test. The init call at the end puts it back, so the
    // regular cleanup finds what it expects.
    cleanup();
    ScreenSaverKeepAwake k;
    QVERIFY(!wait(k.setKeepAwake(true)));
    QVERIFY(!k.isKeepAwake());
    QVERIFY(!k.lastError().isEmpty());
    init();
}

WVN_TEST_MAIN(KeepAwakeTest)
#include "keep_awake_test.moc"
