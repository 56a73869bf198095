// test-label: playback
// test-timeout: 120
// The libmpv console over a real player: a property reaches libmpv by name with its
// value as typed, never as a command, and the log holds only the separators.
#include "app/settings/mpv_console_page.h"
#include "manager/mpv_engine.h"
#include "store/playback/audio_store.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QSignalSpy>

class MpvConsolePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sendsPropertiesAsTyped();
    void logAndInputs();

private:
    std::unique_ptr<AudioStore> m_store;
    FakePlaylistPort m_playlist;
    FakeTaskbarPort m_taskbar;
    FakePluginPort m_plugin;
};

void MpvConsolePageTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void MpvConsolePageTest::init()
{
    m_store = std::make_unique<AudioStore>();
    m_store->player->ports().playlist = &m_playlist;
    m_store->player->ports().taskbar = &m_taskbar;
    m_store->player->ports().plugin = &m_plugin;
    m_store->onInit();
}

void MpvConsolePageTest::cleanup()
{
    wait(m_store->onClose());
    m_store.reset();
    settleDatabase();
}

void MpvConsolePageTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void MpvConsolePageTest::sendsPropertiesAsTyped()
{
    MpvEngine *engine = m_store->player->mkPlayer();
    LibmpvConsole console(m_store.get());
    // the engine's own "af", without its length quoting ("f=%5%31.00")
    const auto af = [engine] {
        static const QRegularExpression quoting(QStringLiteral("%\\d+%"));
        return engine->propertyString(QStringLiteral("af")).value_or(QStringLiteral("<none>")).remove(quoting);
    };
    const auto send = [&](const QString &key, const QString &value) {
        console.key()->setValue(key);
        console.value()->setValue(value);
        wait(console.sendDo());
    };
    // a value that would be a second command on a command line stays one text
    const std::optional<QString> volume = engine->propertyString(QStringLiteral("volume"));
    const QString title = QStringLiteral("a\"; quit; set volume 0 # 标题");
    send(QStringLiteral("title"), title);
    QCOMPARE(engine->propertyString(QStringLiteral("title")), std::optional(title));
    QVERIFY(engine->isValid());
    QCOMPARE(engine->propertyString(QStringLiteral("volume")), volume);
    // a name is one property: text after it is no second one
    const std::optional<QString> pause = engine->propertyString(QStringLiteral("pause"));
    send(QStringLiteral("volume 50; pause"), pause == QStringLiteral("yes") ? QStringLiteral("no") : QStringLiteral("yes"));
    QCOMPARE(engine->propertyString(QStringLiteral("pause")), pause);
    QCOMPARE(engine->propertyString(QStringLiteral("volume")), volume);
    QVERIFY(engine->isValid());

    // "af" with an empty value empties the filter chain the equaliser set
    wait(m_store->setEnableEqualizer(true, false));
    wait(m_store->setEQlist({{31, 3}}));
    QCOMPARE(af(), QStringLiteral("equalizer=f=31.00:g=3.00"));
    send(QStringLiteral("af"), QString());
    QCOMPARE(af(), QString());
    send(QStringLiteral("af"), QStringLiteral("equalizer=f=62.00:g=-2.00"));
    QCOMPARE(af(), QStringLiteral("equalizer=f=62.00:g=-2.00"));
}

void MpvConsolePageTest::logAndInputs()
{
    ManualClock clock;
    Clock::install(&clock);
    LibmpvConsole console(m_store.get());
    QSignalSpy scrolls(&console, &LibmpvConsole::scrollToEndRequested);
    QSignalSpy sent(&console, &LibmpvConsole::sent);
    // both empty: nothing at all
    wait(console.sendDo());
    QCOMPARE(console.log(), QString());
    QCOMPARE(sent.count(), 0);
    // a value without a name still goes, and empties its input
    console.value()->setValue(QStringLiteral("1"));
    wait(console.sendDo());
    QCOMPARE(console.log(), QStringLiteral("\n\n----------------------\n\n"));
    QCOMPARE(console.value()->value(), QString());
    QCOMPARE(sent.count(), 1);
    clock.advance(499);
    QCOMPARE(scrolls.count(), 0);
    clock.advance(1);
    QCOMPARE(scrolls.count(), 1);
    for (const char *key : {"speed", "mute"}) {
        console.key()->setValue(QString::fromLatin1(key));
        wait(console.sendDo());
        QCOMPARE(console.key()->value(), QString());
    }
    QCOMPARE(console.log().count(QStringLiteral("----------------------")), 3);
    QCOMPARE(console.log(), LibmpvConsole::separator.repeated(3));
    console.clear();
    QCOMPARE(console.log(), QString());
    Clock::install(nullptr);
}

WVN_TEST_MAIN(MpvConsolePageTest)
#include "mpv_console_page_test.moc"
