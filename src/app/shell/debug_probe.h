#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;
struct AppStores;

// What the window shows, read over the session bus by the journey test (and by a
// person with busctl): the page on top, the open sheets, and where a visible text
// stands on the screen. It only reads; nothing here acts on the program. Started
// when WAVENEST_PROBE is set.
class DebugProbe : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavrin.wavenest.Probe")
public:
    static const QString serviceName; // "org.tavrin.wavenest.Probe"
    static const QString objectPath;  // "/probe"

    // Reads the page on top from the navigator of `stores` (the root's, filled once its
    // stores exist) whenever it is asked.
    explicit DebugProbe(const AppStores &stores, QObject *parent = nullptr);
    // registers on the session bus; false (and a line on stderr) when it cannot
    bool publish();

    // The items of the window whose text (or placeholder) is `text` (exactly, or as a
    // part when `part`), topmost last: their boxes in screen coordinates. "svg:NAME"
    // finds an icon by its name, "name:NAME" an item by its object name.
    static QList<QRectF> find(QQuickItem *root, const QString &text, bool part);
    // Every visible text of the window, top to bottom.
    static QStringList texts(QQuickItem *root);

public slots:
    // the route on top, then "|" and each open sheet's title: "/localSongs|扫描本地歌曲"
    Q_SCRIPTABLE QString page() const;
    // [x, y, width, height] of the topmost item showing `text`, empty when none shows it
    Q_SCRIPTABLE QList<int> find(const QString &text) const;
    Q_SCRIPTABLE QList<int> findPart(const QString &text) const;
    Q_SCRIPTABLE QStringList texts() const;
    // a property of the item named `objectName`, shown or not, as text ("" when none)
    Q_SCRIPTABLE QString value(const QString &objectName, const QString &property) const;
    // the window's frame in screen coordinates: [x, y, width, height]
    Q_SCRIPTABLE QList<int> window() const;

private:
    const AppStores &m_stores;
    QQuickWindow *mainWindow() const;
    QList<int> findIn(const QString &text, bool part) const;
};
