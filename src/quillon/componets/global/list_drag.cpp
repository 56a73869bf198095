/*
 * Turns the pointer and scroll positions a view reports into the drag of one row. begin notes
 * where the row was grabbed, move and scrolled feed update, and update derives the row's position,
 * its slot and the scroll speed, which rowShift and autoScrollStep then read. A drag is running
 * while m_from is not negative. The store's items stay as they are until end hands the move to
 * dragItem; cancel drops the drag without it.
 */
#include "quillon/componets/global/list_drag.h"

#include "quillon/componets/global/list_store.h"

#include <algorithm>
#include <cmath>

void MyListDragCtrl::setStore(MyListBaseStore *s)
{
    if (m_store == s)
        return;
    // A running drag holds indices into the old store's rows, so it ends before the store changes.
    cancel();
    m_store = s;
    emit storeChanged();
}

void MyListDragCtrl::setRowExtent(double v)
{
    if (v == m_extent)
        return;
    m_extent = v;
    emit geometryChanged();
}

void MyListDragCtrl::setTopInset(double v)
{
    if (v == m_topInset)
        return;
    m_topInset = v;
    emit geometryChanged();
}

void MyListDragCtrl::setViewportHeight(double v)
{
    if (v == m_viewport)
        return;
    m_viewport = v;
    emit geometryChanged();
}

int MyListDragCtrl::count() const
{
    return m_store ? m_store->count() : 0;
}

bool MyListDragCtrl::begin(int index, double pointerY, double contentY)
{
    // the view shows handles only in edit mode; a stale press finds none
    if (!m_store || !m_store->isEdit() || !m_store->enableDrop() || m_extent <= 0 || index < 0 || index >= count())
        return false;
    m_from = index;
    m_slot = index;
    const double rowTop = m_topInset + index * m_extent;
    // With rows of 50, no inset, index 2, contentY 30 and pointerY 90, the row's top is 100 and
    // the grab 20. Moving the pointer to 150 puts the row at 160, and its middle, 185, lies in
    // slot 3.
    m_grab = contentY + pointerY - rowTop;
    m_pointerY = pointerY;
    m_contentY = contentY;
    update();
    return true;
}

void MyListDragCtrl::move(double pointerY, double contentY)
{
    if (!active())
        return;
    m_pointerY = pointerY;
    m_contentY = contentY;
    update();
}

void MyListDragCtrl::update()
{
    const int n = count();
    // The list may empty during a drag; the clamps below need at least one row, or their upper
    // bound would fall under the lower.
    if (n == 0) {
        cancel();
        return;
    }
    // the row follows the pointer, kept within the list
    const double maxTop = m_topInset + (n - 1) * m_extent;
    m_rowY = std::clamp(m_contentY + m_pointerY - m_grab, m_topInset, maxTop);
    // it lands in the slot that holds its middle
    m_slot = std::clamp(int(std::floor((m_rowY - m_topInset + m_extent / 2) / m_extent)), 0, n - 1);

    // near an edge of the view the list scrolls, faster the deeper the row goes in
    const double zone = edgeZoneRows * m_extent;
    const double top = m_rowY - m_contentY;
    const double bottom = top + m_extent;
    const double maxSpeed = maxRowsPerSecond * m_extent;
    // With rows of 50 the zone is 25 and the top speed 600: a row whose top is 10 below the view's
    // edge scrolls at -600 * 15 / 25 = -360. Until a viewport height is set, only upward scrolling
    // can start.
    m_speed = 0;
    if (top < zone)
        m_speed = -maxSpeed * std::min(1.0, (zone - top) / zone);
    else if (m_viewport > 0 && bottom > m_viewport - zone)
        m_speed = maxSpeed * std::min(1.0, (bottom - (m_viewport - zone)) / zone);
    emit dragChanged();
}

double MyListDragCtrl::autoScrollStep(double ms, double contentY, double maxContentY) const
{
    if (!active() || m_speed == 0)
        return 0;
    // At 600 pixels per second, 16 ms give 9.6 pixels; the difference is taken after clamping, so
    // it shrinks to 0 at the end of the content.
    const double next = std::clamp(contentY + m_speed * ms / 1000.0, 0.0, std::max(0.0, maxContentY));
    return next - contentY;
}

bool MyListDragCtrl::end()
{
    if (!active())
        return false;
    // Copied first, because the drag is reset before the signal and dragItem run, and both should
    // find it finished.
    const int from = m_from;
    const int slot = m_slot;
    m_from = m_slot = -1;
    m_speed = 0;
    emit dragChanged();
    if (!m_store || slot == from)
        return false;
    // the controller counts the new index before the row was taken out
    m_store->dragItem(from, slot > from ? slot + 1 : slot);
    return true;
}

void MyListDragCtrl::cancel()
{
    if (!active())
        return;
    m_from = m_slot = -1;
    m_speed = 0;
    emit dragChanged();
}

int MyListDragCtrl::rowShift(int index) const
{
    if (!active() || index == m_from)
        return 0;
    // Dragging row 1 to slot 3 moves rows 2 and 3 up by one; dragging row 3 to slot 1 moves rows 1
    // and 2 down.
    if (m_slot > m_from && index > m_from && index <= m_slot)
        return -1;
    if (m_slot < m_from && index >= m_slot && index < m_from)
        return 1;
    return 0;
}
