#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

class MyListBaseStore;

// The items of a list as the view sees them: records behind a QAbstractListModel,
// never one QML object per row. Besides the records' own roles every row has
// `checked` (its index is among the controller's checks) and `selected` (the list's
// selected hook says so; never in edit mode). The controller changes the items
// only through these operations, so each change reaches the view as the smallest
// model signal: a move, a removal of runs, an append, a reset.
class MyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CheckedRole = Qt::UserRole + 1, SelectedRole, FirstItemRole = Qt::UserRole + 16 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int size() const { return rowCount(); }
    // from → to, where `to` counts positions after the row was taken out (0 … size-1)
    void moveItem(int from, int to);
    // indices ascending and distinct; removed as runs from the back
    void removeItems(const QList<int> &sortedIndices);
    // the rows' check or selected look changed between first and last
    void rowsLookChanged(int first, int last, int role);
    // Counts every change of the items: a step that captured a row before an await
    // sees whether the list changed meanwhile.
    quint64 revision() const { return m_revision; }

    // The items as they were when edit mode opened; put back by restoreSnapshot().
    virtual void takeSnapshot() = 0;
    virtual void takeSnapshotIfNone() = 0;
    virtual bool restoreSnapshot() = 0;
    virtual void dropSnapshot() = 0;

protected:
    friend class MyListBaseStore;
    virtual int itemCount() const = 0;
    virtual QVariant itemData(int row, int role) const = 0;
    virtual QHash<int, QByteArray> itemRoleNames() const = 0;
    virtual void doMove(int from, int to) = 0;
    virtual void doRemove(int first, int count) = 0;

    void touch() { ++m_revision; }

    MyListBaseStore *m_store = nullptr;
    quint64 m_revision = 0;
};

// A role of a record type: its name in QML and how it is read.
template<class T>
struct MyListRole_c {
    QByteArray name;
    std::function<QVariant(const T &)> read;
};

// The model of a list of records T. Small inline operations on a QList; the copy
// of a list is shared until written, so snapshots cost nothing until an edit.
template<class T>
class MyRecordListModel final : public MyListModel {
public:
    explicit MyRecordListModel(QList<MyListRole_c<T>> roles, QObject *parent = nullptr)
        : MyListModel(parent), m_roles(std::move(roles))
    {
    }

    const QList<T> &items() const { return m_items; }
    const T &at(int i) const { return m_items.at(i); }

    // New items: a reset, or one change of every row when the count stays.
    void setItems(QList<T> items)
    {
        touch();
        // the owner's new items are what "leave without saving" goes back to
        m_snapshot.reset();
        if (items.size() == m_items.size() && !m_items.isEmpty()) {
            m_items = std::move(items);
            emit dataChanged(index(0), index(int(m_items.size()) - 1));
            return;
        }
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    void appendItems(const QList<T> &more)
    {
        if (more.isEmpty())
            return;
        touch();
        beginInsertRows({}, int(m_items.size()), int(m_items.size() + more.size()) - 1);
        m_items.append(more);
        endInsertRows();
    }
    void insertItem(int at, T item)
    {
        touch();
        at = std::clamp(at, 0, int(m_items.size()));
        beginInsertRows({}, at, at);
        m_items.insert(at, std::move(item));
        endInsertRows();
    }
    void setItem(int i, T item)
    {
        touch();
        m_items[i] = std::move(item);
        emit dataChanged(index(i), index(i));
    }

    void takeSnapshot() override { m_snapshot = m_items; }
    void takeSnapshotIfNone() override
    {
        if (!m_snapshot)
            m_snapshot = m_items;
    }
    bool restoreSnapshot() override
    {
        if (!m_snapshot)
            return false;
        setItems(*std::exchange(m_snapshot, std::nullopt));
        return true;
    }
    void dropSnapshot() override { m_snapshot.reset(); }

protected:
    int itemCount() const override { return int(m_items.size()); }
    QVariant itemData(int row, int role) const override
    {
        const int r = role - FirstItemRole;
        return r >= 0 && r < m_roles.size() ? m_roles[r].read(m_items[row]) : QVariant();
    }
    QHash<int, QByteArray> itemRoleNames() const override
    {
        QHash<int, QByteArray> names;
        for (int i = 0; i < m_roles.size(); ++i)
            names.insert(FirstItemRole + i, m_roles[i].name);
        return names;
    }
    void doMove(int from, int to) override { m_items.move(from, to); }
    void doRemove(int first, int count) override { m_items.remove(first, count); }

private:
    QList<MyListRole_c<T>> m_roles;
    QList<T> m_items;
    std::optional<QList<T>> m_snapshot;
};
