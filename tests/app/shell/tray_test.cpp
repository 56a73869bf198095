// test-label: shell
// test-dbus
// The tray as a desktop's tray meets it on the session bus: a watcher that the item
// registers with, and a host that reads the item and its menu and clicks in it.
#include "app/shell/tray.h"
#include "app/shell/tray_bus.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QRegularExpression>

// The desktop's side: the watcher that trays learn their items from.
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    // Kept in order of arrival with duplicates, so comparing it with a one-element list also shows
    // that the item had not registered twice by then.
    QStringList services;
public slots:
    // Qt exports this slot under its own name, with the QString as the one D-Bus string argument.
    // Renaming it or changing the parameter changes the method that callers find on the bus.
    void RegisterStatusNotifierItem(const QString &service) { services << service; }
};

namespace {

// a call crosses the session bus: generous on a loaded machine
constexpr int busWaitMs = 30000;

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// An item of the menu as GetLayout gives it: (ia{sv}av), the children read the same way.
struct LayoutItem {
    // Stays -1 when layout() gets an error reply, so a failed read cannot pass for the root, whose
    // id is 0.
    int id = -1;
    // Holds just what the reply carried. A property that was left out is read with a default by
    // the tests, such as enabled being true.
    QVariantMap properties;
    QList<LayoutItem> children;
};

// The argument is a cursor, so the reads must follow the signature: id, properties, then the array
// of children. Each child sits in a variant that again holds an undecoded (ia{sv}av), hence the
// recursion; a leaf has an empty array and ends it. The const reference matters too, because
// QDBusArgument's non-const begin and end calls are for writing.
LayoutItem readLayout(const QDBusArgument &arg)
{
    LayoutItem item;
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        item.children << readLayout(child.variant().value<QDBusArgument>());
    }
    arg.endArray();
    arg.endStructure();
    return item;
}

} // namespace

// Plays the desktop on a second bus connection while the tray lives in this same process and
// thread. The tray can therefore answer only while the event loop runs, which is why the tests
// wait with qWaitFor and the QTRY macros instead of blocking calls to the tray.
class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void registersWithTheWatcherAndAgainWhenItReturns();
    void registersWhenTheWatcherComesAfterTheItem();
    void itemProperties();
    void everyMemberIsExported();
    void iconIsArgbInTheStatedSizes();
    void layoutHoldsTheNineEntries();
    void clickRunsThatEntryOnly();
    void activateShowsTheWindow();
    void quitFromTheMenuEndsTheTrayAndFreesItsName();

private:
    // Looks up by name the connection that initTestCase opened; the returned object is a handle to
    // it, so making one for each use is cheap.
    QDBusConnection host() const { return QDBusConnection(QStringLiteral("desktop")); }
    void makeTray();
    bool startWatcher();
    void stopWatcher();
    // A blocking call, which is fine here because the bus daemon answers it and not the tray on
    // this thread.
    bool ownsName(const QString &name) { return host().interface()->isServiceRegistered(name).value(); }
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &args = {});
    QVariant get(const QString &path, const QString &interface, const QString &name);
    LayoutItem layout(int parentId, int depth, const QStringList &names = {});

    // Names of the actions that ran, in order. The callbacks made in makeTray append to it, and
    // cleanup empties it for the next test.
    QStringList m_ran;
    // Null until a test creates a tray. call() reads the bus name from it, so get() and layout()
    // need it set as well.
    std::unique_ptr<WvnTray_c> m_tray;
    // Null while no watcher is on the bus; stopWatcher relies on that to know whether there is
    // anything to withdraw.
    std::unique_ptr<TrayWatcher> m_watcher;
};

void TrayTest::initTestCase()
{
    // Skipping in initTestCase skips the whole class, so a machine without a session bus reports a
    // skip and not a row of failures.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: run under dbus-run-session");
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")).isConnected());
}

// Runs after each test, failed ones included. The tray goes before the log is cleared, so its
// callbacks leave nothing behind for the next test.
void TrayTest::cleanup()
{
    m_tray.reset();
    stopWatcher();
    m_ran.clear();
}

void TrayTest::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
}

void TrayTest::makeTray()
{
    WvnTray_c::Actions a;
    // A factory: record("prev") returns a callback that appends "prev" to m_ran. The callback
    // keeps just the pointer, which stays valid because the names are string literals.
    const auto record = [this](const char *name) { return [this, name] { m_ran << QString::fromLatin1(name); }; };
    a.prev = record("prev");
    a.playOrPause = record("playOrPause");
    a.next = record("next");
    // toggleOverlay left out: its entry is shown disabled
    a.showWindow = record("showWindow");
    a.hideWindow = record("hideWindow");
    a.quit = record("quit");
    m_tray = WvnTray_c::create(a);
    QVERIFY(m_tray);
    // The calls that follow are addressed to this name, so the bus must report it as owned before
    // a test goes on.
    QTRY_VERIFY_WITH_TIMEOUT(ownsName(m_tray->busName()), busWaitMs);
}

bool TrayTest::startWatcher()
{
    m_watcher = std::make_unique<TrayWatcher>();
    // The object is registered before the name is claimed, so whoever reacts to the name appearing
    // already finds the object to call.
    return host().registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher.get(),
                                 QDBusConnection::ExportAllSlots)
        && host().registerService(watcherName);
}

void TrayTest::stopWatcher()
{
    // cleanup calls this after tests that started no watcher too, so having none is a normal case.
    if (!m_watcher)
        return;
    // The reverse of startWatcher: the name goes first, then the object, and the watcher is
    // destroyed once nothing on the bus leads to it.
    host().unregisterService(watcherName);
    host().unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_watcher.reset();
}

// Returns an error reply to the caller like any other, so that tests can check refusals. No answer
// at all within the time limit aborts the program.
QDBusMessage TrayTest::call(const QString &path, const QString &interface, const QString &method,
                            const QVariantList &args)
{
    // The tray is read here, before the wait, and not again: the quit test destroys it while this
    // call is still waiting.
    QDBusMessage msg = QDBusMessage::createMethodCall(m_tray->busName(), path, interface, method);
    msg.setArguments(args);
    QDBusPendingCall pending = host().asyncCall(msg);
    // the tray answers on this thread: wait with the loop running
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, busWaitMs))
        qFatal("no answer to %s", qPrintable(method));
    return pending.reply();
}

QVariant TrayTest::get(const QString &path, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << name << reply.errorMessage();
        return {};
    }
    // Get wraps its result in a variant, and this takes that wrapper off. Structures and arrays of
    // structures remain a QDBusArgument, which the caller reads on.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// A depth of -1 asks for the whole tree below parentId and 0 for that item alone; empty names ask
// for the properties unfiltered. On an error reply the result is a default LayoutItem, with id -1
// and no children.
LayoutItem TrayTest::layout(int parentId, int depth, const QStringList &names)
{
    const QDBusMessage reply = call("/MenuBar", menuInterface, "GetLayout", {parentId, depth, names});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << reply.errorMessage();
        return {};
    }
    // Argument 0 is the unsigned number ahead of the layout in the signature u(ia{sv}av); the
    // layout itself is argument 1.
    return readLayout(reply.arguments().at(1).value<QDBusArgument>());
}

void TrayTest::registersWithTheWatcherAndAgainWhenItReturns()
{
    QVERIFY(startWatcher());
    makeTray();
    // With process id 1234 a matching name would be org.kde.StatusNotifierItem-1234-1. The dots
    // are escaped and both ends anchored, so nothing may precede or follow that form.
    const QRegularExpression form(QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-\\d+$")
                                      .arg(QCoreApplication::applicationPid()));
    QVERIFY2(form.match(m_tray->busName()).hasMatch(), qPrintable(m_tray->busName()));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->services, QStringList{m_tray->busName()}, busWaitMs);

    // the desktop's tray restarts: a new watcher learns of the item without being asked
    stopWatcher();
    // This makes a new TrayWatcher with an empty list, so the name found below can only come from
    // a second registration.
    QVERIFY(startWatcher());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->services, QStringList{m_tray->busName()}, busWaitMs);
}

void TrayTest::registersWhenTheWatcherComesAfterTheItem()
{
    makeTray();
    QVERIFY(startWatcher());
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->services.contains(m_tray->busName()), busWaitMs);
}

void TrayTest::itemProperties()
{
    makeTray();
    const QString item = QStringLiteral("/StatusNotifierItem");
    const QString menu = QStringLiteral("/MenuBar");
    const struct {
        QString path, interface, name;
        QVariant value;
    } cases[] = {
        {item, itemInterface, "Category", "ApplicationStatus"},
        {item, itemInterface, "Title", "塔文"},
        {item, itemInterface, "Status", "Active"},
        {item, itemInterface, "IconName", ""},
        {item, itemInterface, "ItemIsMenu", false},
        {menu, menuInterface, "Version", 3u},
        {menu, menuInterface, "Status", "normal"},
        {menu, menuInterface, "TextDirection", "ltr"},
    };
    for (const auto &c : cases)
        QCOMPARE(get(c.path, c.interface, c.name), c.value);
    // Menu arrives as an object path and not a string, so it is unwrapped here, outside the table.
    // It has to name the path at which the menu answers.
    QCOMPARE(get(item, itemInterface, "Menu").value<QDBusObjectPath>().path(), menu);

    // Must be const: that selects the reading forms of beginStructure and beginArray.
    const auto tip = get(item, itemInterface, "ToolTip").value<QDBusArgument>();
    QCOMPARE(tip.currentSignature(), "(sa(iiay)ss)");
    QString icon, title, text;
    tip.beginStructure();
    tip >> icon;
    // Entering and leaving the array steps over the pixmaps, which puts the cursor on the title.
    tip.beginArray();
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    QCOMPARE(title, "塔文");
}

void TrayTest::everyMemberIsExported()
{
    // the bus layer leaves out, with only a warning, a member whose types it does not know
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Skipped method")));
    // The tray is created after failOnWarning is set, so that warnings given while its objects are
    // registered count as failures.
    makeTray();
    const struct {
        QString path;
        // The trailing underscore is needed because Qt defines signals as a macro.
        QStringList methods, signals_;
    } cases[] = {
        {"/StatusNotifierItem",
         {"Activate", "SecondaryActivate", "ContextMenu", "Scroll"},
         {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip", "NewStatus"}},
        {"/MenuBar",
         {"GetLayout", "GetGroupProperties", "GetProperty", "Event", "EventGroup", "AboutToShow", "AboutToShowGroup"},
         {"ItemsPropertiesUpdated", "LayoutUpdated", "ItemActivationRequested"}},
    };
    for (const auto &c : cases) {
        const QString xml = call(c.path, "org.freedesktop.DBus.Introspectable", "Introspect").arguments().value(0).toString();
        // The pattern includes the closing quote, so EventGroup cannot stand in for a missing
        // Event, nor AboutToShowGroup for AboutToShow.
        for (const QString &m : c.methods)
            QVERIFY2(xml.contains(QStringLiteral("<method name=\"%1\"").arg(m)), qPrintable(c.path + ' ' + m));
        for (const QString &m : c.signals_)
            QVERIFY2(xml.contains(QStringLiteral("<signal name=\"%1\"").arg(m)), qPrintable(c.path + ' ' + m));
    }
}

void TrayTest::iconIsArgbInTheStatedSizes()
{
    makeTray();
    const auto arg = get("/StatusNotifierItem", itemInterface, "IconPixmap").value<QDBusArgument>();
    QCOMPARE(arg.currentSignature(), "a(iiay)");
    QList<int> sides;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray px;
        arg.beginStructure();
        arg >> w >> h >> px;
        arg.endStructure();
        QCOMPARE(w, h);
        // Four bytes a pixel with no padding between rows: a side of 16 gives 16 * 16 * 4 = 1024
        // bytes.
        QCOMPARE(px.size(), w * h * 4);
        sides << w;
        // the note is white on an opaque blue-grey: alpha leads each pixel, blue ends it
        bool white = false;
        // Each step covers one pixel as alpha, red, green, blue. The casts to quint8 are needed
        // because char may be signed, and 0xff would then read as -1.
        for (qsizetype i = 0; i < px.size(); i += 4) {
            QCOMPARE(quint8(px[i]), 0xff);
            white = white || (quint8(px[i + 1]) > 0xf0 && quint8(px[i + 2]) > 0xf0 && quint8(px[i + 3]) > 0xf0);
        }
        QVERIFY(white);
        QVERIFY(quint8(px[3]) > quint8(px[1])); // the top-left corner: more blue than red
    }
    arg.endArray();
    // The order counts as well as the sizes, since the list was filled in the order of the reply.
    QCOMPARE(sides, (QList<int>{16, 22, 32, 48}));
}

void TrayTest::layoutHoldsTheNineEntries()
{
    makeTray();
    const QString menu = QStringLiteral("/MenuBar");
    // Calls directly instead of through layout(), because the signature of the whole reply is
    // checked too.
    const QDBusMessage reply = call(menu, menuInterface, "GetLayout", {0, -1, QStringList()});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.signature(), "u(ia{sv}av)");
    const LayoutItem root = readLayout(reply.arguments().at(1).value<QDBusArgument>());
    QCOMPARE(root.id, 0);
    QCOMPARE(root.properties.value("children-display").toString(), "submenu");

    const struct {
        QString label; // empty: a separator
        bool enabled;
    } want[] = {
        {"上一曲", true},   {"播放/暂停", true}, {"下一曲", true},   {"", false},         {"打开/关闭『悬浮歌词』", false},
        {"", false},        {"显示窗口", true},  {"隐藏窗口", true}, {"退出塔文", true},
    };
    // Must come before the loop, which indexes want by the child's position; on a mismatch the
    // test returns here and does not run past the table.
    QCOMPARE(root.children.size(), std::size(want));
    // A repeated id collapses in the set, so nine children with a shared id would leave fewer than
    // nine.
    QSet<int> ids;
    for (qsizetype i = 0; i < root.children.size(); ++i) {
        const LayoutItem &child = root.children.at(i);
        QVERIFY(child.children.isEmpty());
        ids << child.id;
        if (want[i].label.isEmpty()) {
            QCOMPARE(child.properties.value("type").toString(), "separator");
            QVERIFY(!child.properties.contains("label"));
        } else {
            QCOMPARE(child.properties.value("label").toString(), want[i].label);
            // A missing enabled counts as true and a missing type as standard, so the tray may
            // either send these defaults or omit them.
            QCOMPARE(child.properties.value("enabled", true).toBool(), want[i].enabled);
            QCOMPARE(child.properties.value("type", "standard").toString(), "standard");
        }
    }
    QCOMPARE(ids.size(), 9); // each item its own id
    QVERIFY(!ids.contains(0));

    // depth 0 gives the item alone; the names asked for filter the properties
    const LayoutItem shallow = layout(0, 0);
    QCOMPARE(shallow.id, 0);
    QVERIFY(shallow.children.isEmpty());
    // Compares the whole map, so any property besides the requested label would fail it.
    QCOMPARE(layout(root.children.at(0).id, -1, {"label"}).properties, (QVariantMap{{"label", "上一曲"}}));
    QCOMPARE(call(menu, menuInterface, "GetLayout", {4242, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);
    QCOMPARE(call(menu, menuInterface, "GetProperty", {root.children.at(2).id, "label"})
                 .arguments().value(0).value<QDBusVariant>().variant().toString(),
             "下一曲");
    QCOMPARE(call(menu, menuInterface, "GetProperty", {4242, "label"}).type(), QDBusMessage::ErrorMessage);
}

void TrayTest::clickRunsThatEntryOnly()
{
    makeTray();
    const QString menu = QStringLiteral("/MenuBar");
    const LayoutItem root = layout(0, -1);
    // Looks ids up by position, so the test does not depend on how the tray numbers its entries: 0
    // is previous, 2 next, 3 a separator and 4 the disabled overlay entry.
    const auto idOf = [&](int index) { return root.children.at(index).id; };
    // The id is a QVariant so that a string can be sent in place of the integer, as one of the
    // refusals below needs.
    const auto click = [&](const QVariant &id, const QString &event = QStringLiteral("clicked")) {
        return call(menu, menuInterface, "Event",
                    {id, event, QVariant::fromValue(QDBusVariant(QString())), 0u});
    };

    // nothing runs: unknown ids, a separator, the disabled entry, another event
    for (const int id : {4242, -7, 0, idOf(3), idOf(4)})
        QCOMPARE(click(id).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(click(idOf(2), "hovered").type(), QDBusMessage::ReplyMessage);
    // a peer's arguments of the wrong types are refused by the bus layer
    QCOMPARE(click(QStringLiteral("2")).type(), QDBusMessage::ErrorMessage);
    QCOMPARE(call(menu, menuInterface, "Event", {idOf(2)}).type(), QDBusMessage::ErrorMessage);

    // actions run in the order asked, so the ones above had their chance before this one
    QCOMPARE(click(idOf(2)).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(m_ran, QStringList{"next"}, busWaitMs);

    // a group of events: the unknown id comes back as an error, the known one runs
    m_ran.clear();
    const QList<MenuEvent> group{{4242, "clicked", QDBusVariant(QString()), 0}, {idOf(0), "clicked", QDBusVariant(0), 0}};
    const QDBusMessage groupReply = call(menu, menuInterface, "EventGroup", {QVariant::fromValue(group)});
    QVERIFY2(groupReply.signature() == "ai", qPrintable(groupReply.errorMessage()));
    // The reply lists the ids that were not found, so the known entry's id must be absent from it.
    QCOMPARE(qdbus_cast<QList<int>>(groupReply.arguments().value(0)), QList<int>{4242});
    QTRY_COMPARE_WITH_TIMEOUT(m_ran, QStringList{"prev"}, busWaitMs);
}

void TrayTest::activateShowsTheWindow()
{
    makeTray();
    QCOMPARE(call("/StatusNotifierItem", itemInterface, "Activate", {10, 20}).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(m_ran, QStringList{"showWindow"}, busWaitMs);
}

void TrayTest::quitFromTheMenuEndsTheTrayAndFreesItsName()
{
    WvnTray_c::Actions a;
    // as the program's quit does: the tray goes away while the menu's click is handled
    a.quit = [this] { m_tray.reset(); };
    m_tray = WvnTray_c::create(a);
    QVERIFY(m_tray);
    // Copied now, because the tray that holds it is gone by the time the name is checked at the
    // end.
    const QString name = m_tray->busName();
    QTRY_VERIFY_WITH_TIMEOUT(ownsName(name), busWaitMs);
    // Index 8 is the ninth and last entry, quit. value() gives an item with id -1 if the layout
    // came back short, where at() would go out of range.
    const int quitId = layout(0, -1).children.value(8).id;
    const QDBusMessage reply = call("/MenuBar", menuInterface, "Event",
                                    {quitId, "clicked", QVariant::fromValue(QDBusVariant(QString())), 0u});
    // The click is still answered although its action destroys the tray; the two waits below then
    // cover the object and its bus name separately.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tray, busWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!ownsName(name), busWaitMs);
}

WVN_TEST_MAIN(TrayTest)
#include "tray_test.moc"
