#pragma once

#include "quillon/util/once_latch.h"

#include <QObject>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

#include <qcoro/qcorotask.h>

// The texts searched in one place, kept in one settings row (a JSON array, the least
// recently used first). Loading keeps the ten most recent; each add writes the row.
class MySearchHistory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QStringList list READ list NOTIFY listChanged)
    // the list most recent first, as the chips show it
    Q_PROPERTY(QStringList chips READ chips NOTIFY listChanged)
public:
    static constexpr int keep = 10;

    explicit MySearchHistory(QObject *parent = nullptr) : QObject(parent) {}
    explicit MySearchHistory(qint64 key, QObject *parent = nullptr) : QObject(parent), m_key(key) {}

    qint64 key() const { return m_key; }
    void setKey(qint64 key);
    const QStringList &list() const { return m_list; }
    QStringList chips() const;

    QCoro::Task<> loadHistorySearchList();
    bool isLoading() const { return m_loaded && !m_loaded->isFired(); }
    // An empty text or the most recent one changes nothing; else the text moves to
    // the end and the row is written. An add made while the row is being read waits
    // for it, so the texts stored before are kept. The write is awaitable for tests.
    QCoro::Task<bool> addDo(QString text);
    QCoro::Task<bool> clearDo();
    Q_INVOKABLE void load();
    Q_INVOKABLE void add(const QString &text);
    Q_INVOKABLE void clear();

signals:
    void keyChanged();
    void listChanged();

private:
    // the newest read of the row; adds made while it runs wait for it
    std::shared_ptr<OnceLatch> m_loaded;
    qint64 m_key = -1;
    QStringList m_list;
};
