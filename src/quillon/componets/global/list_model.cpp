/*
 * Shows a view the rows of a record list and wraps moves and removals in the begin and end calls
 * Qt requires. Storage is left to the subclass through hooks such as itemData and doMove. The
 * checked and selected looks are asked of the store at each read, so a change there reaches the
 * view only through rowsLookChanged.
 */
#include "quillon/componets/global/list_model.h"

#include "quillon/componets/global/list_store.h"

int MyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : itemCount();
}

QVariant MyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= itemCount())
        return {};
    switch (role) {
    case CheckedRole: return m_store && m_store->isChecked(index.row());
    case SelectedRole: return m_store && m_store->isSelected(index.row());
    default: return itemData(index.row(), role);
    }
}

QHash<int, QByteArray> MyListModel::roleNames() const
{
    QHash<int, QByteArray> names = itemRoleNames();
    names.insert(CheckedRole, "checked");
    names.insert(SelectedRole, "selected");
    return names;
}

void MyListModel::moveItem(int from, int to)
{
    const int n = itemCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Qt counts the destination before the row is taken out
    touch();
    // Moving row 1 to 3 passes 4 to Qt, moving row 3 to 1 passes 1; doMove takes the plain index.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    doMove(from, to);
    endMoveRows();
}

void MyListModel::removeItems(const QList<int> &sortedIndices)
{
    touch();
    // Going from the back keeps the earlier indices valid: 1, 2, 5 removes row 5 first, then rows
    // 1 to 2 as one run.
    int i = int(sortedIndices.size()) - 1;
    while (i >= 0) {
        const int last = sortedIndices[i];
        int first = last;
        while (i > 0 && sortedIndices[i - 1] == first - 1)
            first = sortedIndices[--i];
        --i;
        // A run that reaches outside the list is skipped as a whole.
        if (first < 0 || last >= itemCount())
            continue;
        beginRemoveRows({}, first, last);
        doRemove(first, last - first + 1);
        endRemoveRows();
    }
}

void MyListModel::rowsLookChanged(int first, int last, int role)
{
    // In an empty list last becomes -1, so no signal goes out.
    first = std::max(first, 0);
    last = std::min(last, itemCount() - 1);
    if (first <= last)
        emit dataChanged(index(first), index(last), {role});
}
