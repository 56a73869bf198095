/*
 * Puts a tray icon and its menu on the session bus and turns the desktop's calls into the
 * program's actions. Creation runs in a fixed order: bus types, the two objects, then the bus
 * name; only once the name is granted does the item register with the watcher, and it does so
 * again when a watcher appears. Clicks reach the item or the menu object as bus calls, and both
 * queue the action instead of running it inside the call. The menu is fixed at construction, so
 * menu requests are answered from one list, where an entry's position decides its id.
 */
#include "app/shell/tray.h"

#include "app/shell/tray_bus.h"
#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuPath = QStringLiteral("/MenuBar");
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString iconFile = QStringLiteral(":/assets/images/music_icon.png");
const QString trayTitle = QStringLiteral("塔文");
constexpr uint menuRevision = 1; // the entries never change

void logTray(const QString &text)
{
    MyLogger::global().info(MyLogItem(QStringLiteral("initDesktopSystemTray"), {text}));
}

void registerBusTypes()
{
    // The static makes the registration run once per process, however many trays are made. It has
    // to precede the export and the first call, as the bus layer cannot marshal a type it does not
    // know.
    static const bool done = [] {
        qDBusRegisterMetaType<TrayIconPixmap>();
        qDBusRegisterMetaType<TrayIconPixmaps>();
        qDBusRegisterMetaType<TrayToolTip>();
        qDBusRegisterMetaType<MenuLayoutItem>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<QList<MenuItemProperties>>();
        qDBusRegisterMetaType<MenuItemPropertyNames>();
        qDBusRegisterMetaType<QList<MenuItemPropertyNames>>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<QList<MenuEvent>>();
        return true;
    }();
    Q_UNUSED(done);
}

// The action runs after the bus call has been answered: it may quit, and so end the tray.
void runQueued(QObject *context, const std::function<void()> &action)
{
    // The queued call belongs to the context object: if that is destroyed first, the action is
    // dropped. An empty action, as a disabled entry has, queues nothing.
    if (action)
        QMetaObject::invokeMethod(context, action, Qt::QueuedConnection);
}

} // namespace

// ---------------------------------------------------------------- records on the bus

QDBusArgument &operator<<(QDBusArgument &arg, const TrayIconPixmap &p)
{
    // The bus carries values by position, not by name. Each writer here and its reader must keep
    // the same field order, which is also the order of the signature noted at the record.
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, TrayIconPixmap &p)
{
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const TrayToolTip &t)
{
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, TrayToolTip &t)
{
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuLayoutItem &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    // The array is opened with its element type so that an item without children still sends a
    // well-formed empty array of variants.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QDBusVariant &child : item.children)
        arg << child;
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, MenuLayoutItem &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    // The target may hold children from earlier use, and the loop below only appends.
    item.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        item.children << child;
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuItemProperties &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, MenuItemProperties &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuItemPropertyNames &item)
{
    arg.beginStructure();
    arg << item.id << item.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, MenuItemPropertyNames &item)
{
    arg.beginStructure();
    arg >> item.id >> item.names;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const MenuEvent &e)
{
    arg.beginStructure();
    arg << e.id << e.eventId << e.data << e.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, MenuEvent &e)
{
    arg.beginStructure();
    arg >> e.id >> e.eventId >> e.data >> e.timestamp;
    arg.endStructure();
    return arg;
}

// ---------------------------------------------------------------- the item

StatusNotifierObject::StatusNotifierObject(std::function<void()> activate, QObject *parent)
    : QObject(parent)
    , m_activate(std::move(activate))
{
}

QString StatusNotifierObject::category() const
{
    return QStringLiteral("ApplicationStatus");
}

QString StatusNotifierObject::id() const
{
    return QStringLiteral("wavenest");
}

QString StatusNotifierObject::title() const
{
    return trayTitle;
}

QString StatusNotifierObject::status() const
{
    return QStringLiteral("Active");
}

TrayIconPixmaps StatusNotifierObject::iconPixmap() const
{
    // The pictures are made once and kept. If the image cannot be loaded nothing is kept, so a
    // later read tries again.
    if (!m_pixmaps.isEmpty())
        return m_pixmaps;
    const QImage source(iconFile);
    if (source.isNull())
        return {};
    // the sizes trays draw at; a tray scales from the nearest
    for (const int side : {16, 22, 32, 48}) {
        // The aspect ratio is kept, so a picture may be smaller than the square: a 64x32 source at
        // side 16 becomes 16x8 and takes 512 bytes. The conversion to ARGB32 is what allows a scan
        // line to be read as QRgb below.
        const QImage image = source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        TrayIconPixmap p{image.width(), image.height(), QByteArray()};
        p.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<uchar *>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Writing byte by byte fixes the order as A, R, G, B on any host. The pixel
                // 0xFF102030 goes out as FF 10 20 30, while copying the memory of a little-endian
                // machine would give 30 20 10 FF.
                const QRgb px = line[x];
                *out++ = uchar(qAlpha(px));
                *out++ = uchar(qRed(px));
                *out++ = uchar(qGreen(px));
                *out++ = uchar(qBlue(px));
            }
        }
        m_pixmaps << p;
    }
    return m_pixmaps;
}

TrayToolTip StatusNotifierObject::toolTip() const
{
    return TrayToolTip{QString(), {}, trayTitle, QString()};
}

QDBusObjectPath StatusNotifierObject::menu() const
{
    return QDBusObjectPath(menuPath);
}

void StatusNotifierObject::Activate(int, int)
{
    // The click position is not used; the action was given at construction.
    runQueued(this, m_activate);
}

// the middle button and the wheel have no use here; the menu comes from /MenuBar
void StatusNotifierObject::SecondaryActivate(int, int) {}
void StatusNotifierObject::ContextMenu(int, int) {}
void StatusNotifierObject::Scroll(int, const QString &) {}

// ---------------------------------------------------------------- the menu

DBusMenuObject::DBusMenuObject(QList<WvnTrayEntry> entries, QObject *parent)
    : QObject(parent)
    , m_entries(std::move(entries))
{
}

QString DBusMenuObject::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QString DBusMenuObject::status() const
{
    return QStringLiteral("normal");
}

QVariantMap DBusMenuObject::properties(int id, const QStringList &names) const
{
    // The caller must have checked the id with known(), because the entry is looked up without a
    // further test. The full set is built first and then cut down to the names asked for; no names
    // means the full set, and a name the item lacks is left out.
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        // Id 0 is the root, so entries start at 1: id 4 reads index 3, the first separator.
        const WvnTrayEntry &e = m_entries.at(id - 1);
        if (e.isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            // an underscore would mark a mnemonic: the text is shown as it stands
            all.insert(QStringLiteral("label"), QString(e.text).replace(QLatin1Char('_'), QStringLiteral("__")));
            // An entry without an action stays visible but greyed out.
            all.insert(QStringLiteral("enabled"), bool(e.action));
        }
        all.insert(QStringLiteral("visible"), true);
    }
    if (names.isEmpty())
        return all;
    QVariantMap some;
    for (const QString &n : names) {
        if (all.contains(n))
            some.insert(n, all.value(n));
    }
    return some;
}

uint DBusMenuObject::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                               MenuLayoutItem &layout)
{
    if (!known(parentId)) {
        // The error takes the place of the normal reply, so the 0 returned after it is not sent.
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("unknown menu item %1").arg(parentId));
        return 0;
    }
    layout = MenuLayoutItem{parentId, properties(parentId, propertyNames), {}};
    // The menu is one level deep, so a depth other than 0, including -1 for no limit, gives the
    // whole tree. Depth 0 gives the root alone, and an entry has no children at any depth.
    if (parentId == 0 && recursionDepth != 0) {
        for (int id = 1; id <= m_entries.size(); ++id)
            layout.children << QDBusVariant(QVariant::fromValue(MenuLayoutItem{id, properties(id, propertyNames), {}}));
    }
    return menuRevision;
}

QList<MenuItemProperties> DBusMenuObject::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    QList<MenuItemProperties> out;
    // Unknown ids are passed over without an error, so the answer can be shorter than the
    // question.
    for (const int id : ids) {
        if (known(id))
            out << MenuItemProperties{id, properties(id, propertyNames)};
    }
    return out;
}

QDBusVariant DBusMenuObject::GetProperty(int id, const QString &name)
{
    // An unknown id and a property the item does not have end in the same error: asking a
    // separator for its label fails just as item 99 does.
    const QVariantMap props = known(id) ? properties(id, {name}) : QVariantMap();
    if (!props.contains(name)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property %1 on menu item %2").arg(name).arg(id));
        return QDBusVariant(QString());
    }
    return QDBusVariant(props.value(name));
}

bool DBusMenuObject::click(int id)
{
    // The root, ids out of range, separators and disabled entries are turned away here, which also
    // keeps the index below within the list. With nine entries the ids that can pass are 1 to 9.
    if (id < 1 || id > m_entries.size() || !m_entries.at(id - 1).action)
        return false;
    runQueued(this, m_entries.at(id - 1).action);
    return true;
}

void DBusMenuObject::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    // Other events, such as hovering or opening, need no reaction. The result of click is dropped,
    // so a click on a disabled entry passes silently.
    if (eventId == QLatin1String("clicked"))
        click(id);
}

QList<int> DBusMenuObject::EventGroup(const QList<MenuEvent> &events)
{
    QList<int> idErrors;
    for (const MenuEvent &e : events) {
        // An unknown id is reported back without stopping the rest of the batch. A disabled entry
        // is known, so clicking it is no error.
        if (!known(e.id))
            idErrors << e.id;
        else if (e.eventId == QLatin1String("clicked"))
            click(e.id);
    }
    return idErrors;
}

bool DBusMenuObject::AboutToShow(int)
{
    // False tells the desktop that the layout it already holds is still good.
    return false;
}

QList<int> DBusMenuObject::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    // The bus call has two results: the items that need a new layout, returned and empty here, and
    // the unknown ids, which go out through this parameter.
    idErrors.clear();
    for (const int id : ids) {
        if (!known(id))
            idErrors << id;
    }
    return {};
}

// ---------------------------------------------------------------- the tray

QList<WvnTrayEntry> WvnTray_c::entries(const Actions &a)
{
    // The order here sets the ids the desktop sends back: the quit entry at index 8 is item 9. The
    // two entries with neither text nor action are separators and use up the ids 4 and 6.
    return {
        {QStringLiteral("上一曲"), a.prev},
        {QStringLiteral("播放/暂停"), a.playOrPause},
        {QStringLiteral("下一曲"), a.next},
        {QString(), {}},
        {QStringLiteral("打开/关闭『悬浮歌词』"), a.toggleOverlay},
        {QString(), {}},
        {QStringLiteral("显示窗口"), a.showWindow},
        {QStringLiteral("隐藏窗口"), a.hideWindow},
        {QStringLiteral("退出塔文"), a.quit},
    };
}

std::unique_ptr<WvnTray_c> WvnTray_c::create(const Actions &actions, QObject *parent)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        logTray(QStringLiteral("no system tray"));
        return nullptr;
    }
    registerBusTypes();
    // When the export fails, the pointer destroys the tray on return. As m_exported is still
    // false, the destructor then leaves the paths alone, which belong to another object.
    std::unique_ptr<WvnTray_c> tray(new WvnTray_c(actions, parent));
    if (!tray->exportObjects()) {
        logTray(QStringLiteral("no system tray: the tray's object paths are taken"));
        return nullptr;
    }
    tray->requestName();
    return tray;
}

WvnTray_c::WvnTray_c(const Actions &actions, QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::sessionBus())
{
    // The counter keeps names apart within one process: the first tray of process 4242 ends in
    // -4242-1, the next in -4242-2.
    static int made = 0;
    m_busName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
    m_item = new StatusNotifierObject(actions.showWindow, this);
    m_menu = new DBusMenuObject(entries(actions), this);
}

WvnTray_c::~WvnTray_c()
{
    if (!m_exported)
        return;
    m_bus.unregisterObject(itemPath);
    m_bus.unregisterObject(menuPath);
    // not awaited: the bus takes it after the request, on the same connection
    m_bus.send(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                              QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"))
               << m_busName);
}

bool WvnTray_c::exportObjects()
{
    const auto options = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
        | QDBusConnection::ExportAllSignals;
    if (!m_bus.registerObject(itemPath, m_item, options))
        return false;
    // Both objects or neither: a taken menu path also withdraws the item, since the item points
    // the desktop to that menu.
    if (!m_bus.registerObject(menuPath, m_menu, options)) {
        m_bus.unregisterObject(itemPath);
        return false;
    }
    m_exported = true;
    return true;
}

// The name and the registration are asked for without waiting: the tray is made before
// the window's first frame.
void WvnTray_c::requestName()
{
    // The watch starts before the name is asked for, so a watcher that appears in between is not
    // missed. A registration that comes too early stops at m_nameOwned, and the reply below makes
    // up for it.
    m_watcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &WvnTray_c::registerWithWatcher);

    // With this flag a taken name is refused at once instead of leaving the request in a queue, so
    // the reply settles whether the name is ours.
    constexpr uint doNotQueue = 4;
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << m_busName << doNotQueue;
    // The pending call is a child of the tray and goes with it, so the handler does not run on a
    // destroyed tray.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        constexpr uint primaryOwner = 1;
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError() || reply.value() != primaryOwner) {
            logTray(QStringLiteral("no system tray: the name %1 was refused").arg(m_busName));
            return;
        }
        m_nameOwned = true;
        registerWithWatcher();
    });
}

void WvnTray_c::registerWithWatcher()
{
    // Reached from the name's reply and from each appearance of the watcher. A watcher that
    // restarts is therefore told of the item again.
    if (!m_nameOwned)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                       watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_busName;
    // a desktop without a tray is not started for it
    call.setAutoStartService(false);
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *c) {
        c->deleteLater();
        // with no watcher yet, the item registers when one appears
        if (c->isError() && c->error().type() != QDBusError::ServiceUnknown)
            logTray(QStringLiteral("the tray refused the item: %1").arg(c->error().message()));
    });
}
