#pragma once
// The tray's two bus objects and the records they carry: the status notifier item and
// its menu in the dbusmenu form. Only tray.cpp and its test use them.

#include "app/shell/tray.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// (iiay): a picture's size and its pixels as ARGB32 in network byte order
struct TrayIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using TrayIconPixmaps = QList<TrayIconPixmap>;

// (sa(iiay)ss)
struct TrayToolTip {
    QString iconName;
    TrayIconPixmaps pixmaps;
    QString title;
    QString text;
};

// (ia{sv}av): an item of the menu and its children, each a variant of the same record
struct MenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

// (ia{sv})
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// (ias)
struct MenuItemPropertyNames {
    int id = 0;
    QStringList names;
};

// (isvu)
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

Q_DECLARE_METATYPE(TrayIconPixmap)
Q_DECLARE_METATYPE(TrayToolTip)
Q_DECLARE_METATYPE(MenuLayoutItem)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuItemPropertyNames)
Q_DECLARE_METATYPE(MenuEvent)

QDBusArgument &operator<<(QDBusArgument &arg, const TrayIconPixmap &p);
const QDBusArgument &operator>>(const QDBusArgument &arg, TrayIconPixmap &p);
QDBusArgument &operator<<(QDBusArgument &arg, const TrayToolTip &t);
const QDBusArgument &operator>>(const QDBusArgument &arg, TrayToolTip &t);
QDBusArgument &operator<<(QDBusArgument &arg, const MenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &arg, const MenuItemProperties &item);
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuItemProperties &item);
QDBusArgument &operator<<(QDBusArgument &arg, const MenuItemPropertyNames &item);
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuItemPropertyNames &item);
QDBusArgument &operator<<(QDBusArgument &arg, const MenuEvent &e);
const QDBusArgument &operator>>(const QDBusArgument &arg, MenuEvent &e);

// The item at /StatusNotifierItem.
class StatusNotifierObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(TrayIconPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(TrayIconPixmaps OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(TrayIconPixmaps AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(TrayToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    StatusNotifierObject(std::function<void()> activate, QObject *parent);

    QString category() const;
    QString id() const;
    QString title() const;
    QString status() const;
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    TrayIconPixmaps iconPixmap() const;
    TrayIconPixmaps noPixmap() const { return {}; }
    TrayToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    std::function<void()> m_activate;
    mutable TrayIconPixmaps m_pixmaps; // made when a tray first asks
};

// The menu at /MenuBar: the root item 0 and the entries as its children 1…n.
// The bus layer finds an argument's type by its spelling: the lists are spelt out.
class DBusMenuObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    DBusMenuObject(QList<WvnTrayEntry> entries, QObject *parent);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const;
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, MenuLayoutItem &layout);
    QList<MenuItemProperties> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<MenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<MenuItemProperties> &updatedProps,
                                const QList<MenuItemPropertyNames> &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    bool known(int id) const { return id >= 0 && id <= m_entries.size(); }
    QVariantMap properties(int id, const QStringList &names) const;
    // false for an id that is not an enabled entry's
    bool click(int id);

    QList<WvnTrayEntry> m_entries;
};
