#pragma once

#include "quillon/componets/global/list_store.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <vector>

// The list framework's demonstration for the "/dev/lists" page: 10,000 generated
// songs as rows and as grid cells, an empty list and one still loading. Its hooks
// answer like a song list's (tap, item menu, refresh, load more, add, remove, save).
class WvnListDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyListBaseStore *rows READ rows CONSTANT)
    Q_PROPERTY(MyListBaseStore *grid READ grid CONSTANT)
    Q_PROPERTY(MyListBaseStore *empty READ empty CONSTANT)
    Q_PROPERTY(MyListBaseStore *loading READ loading CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
public:
    struct Song {
        int id = 0;
        QString name;
        QString artist;
        QString album;
    };

    explicit WvnListDemo(QObject *parent = nullptr);
    ~WvnListDemo() override;

    MyListBaseStore *rows() const;
    MyListBaseStore *grid() const;
    MyListBaseStore *empty() const;
    MyListBaseStore *loading() const;
    int rowCount() const { return m_rowCount; }
    void setRowCount(int n);

    static QList<Song> songs(int n, int first = 0);

signals:
    void rowCountChanged();

private:
    class Adapter;
    int m_rowCount = 10000;
    std::vector<std::unique_ptr<Adapter>> m_adapters;
    std::unique_ptr<MyListStore<Song>> m_rows;
    std::unique_ptr<MyListStore<Song>> m_grid;
    std::unique_ptr<MyListStore<Song>> m_empty;
    std::unique_ptr<MyListStore<Song>> m_loading;
};
