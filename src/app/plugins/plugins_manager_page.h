#pragma once

#include "entity/plugin_item.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class PluginsStore;

// The page "插件管理" ("/plugins/manager"): the catalogue on offer, one row per plug-in
// with its button (install, update, remove or none), decided from the store's state.
class WvnPluginsManagerPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    // Made by its route over the plug-in store (none: an empty list); the page starts
    // the first read once it shows.
    explicit WvnPluginsManagerPage(PluginsStore *store, QObject *parent = nullptr);

    Q_INVOKABLE void init();
    QCoro::Task<> load();

    QVariantList rows() const;
    bool loading() const { return m_loading; }
    const QList<MyPluginItem_c> &items() const { return m_items; }
    PluginButton_e buttonOf(const MyPluginItem_c &item) const;
    static QString buttonText(PluginButton_e b);

    // The row's button; a second press while its step runs does nothing.
    Q_INVOKABLE void tapButton(int row);
    Q_INVOKABLE void showHelp(int row);
    QCoro::Task<> tapDo(MyPluginItem_c item);

    // Markdown of the service as safe rich text: no pictures or other remote resources,
    // links only to web addresses (they open through the link question).
    Q_INVOKABLE static QString depictHtml(const QString &markdown);

signals:
    void changed();

private:
    PluginsStore *store() const;
    QCoro::Task<> showDepict(QString title, QString depict);
    QPointer<PluginsStore> m_store;
    QList<MyPluginItem_c> m_items;
    QSet<qint64> m_busy;
    bool m_loading = true;
    AliveToken m_alive;
};
