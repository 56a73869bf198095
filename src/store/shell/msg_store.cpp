/*
 * Keeps the running-task entries in a map by id, together with the panel's show and spread flags
 * and the place of its collapsed tab. buildInstance registers the store and sets the starting
 * values; after that, the methods that change entries, flags or place end in refresh, which emits
 * the one signal all properties share.
 */
#include "store/shell/msg_store.h"

#include <QVariantMap>

#include <algorithm>

namespace {
MsgStore *g_msgStore = nullptr;
}

MsgStore::MsgStore(QObject *parent)
    : QObject(parent)
{
}

MsgStore::~MsgStore()
{
    if (g_msgStore == this)
        g_msgStore = nullptr;
}

MsgStore *MsgStore::to()
{
    return g_msgStore;
}

// Emits nothing and restarts the ids at 0, so an id from before the call may later name a
// different entry.
void MsgStore::buildInstance()
{
    g_msgStore = this;
    m_top = firstTop;
    m_placed = false;
    m_direction = PositionDirection_e::Left;
    m_isShow = true;
    m_isSpread = false;
    m_nextId = 0;
    m_items.clear();
}

void MsgStore::refresh()
{
    // the panel draws nothing without entries or when hidden; the next entry shows collapsed
    if (!visible())
        m_isSpread = false;
    emit changed();
}

int MsgStore::insert(MsgItem_c item)
{
    const int id = m_nextId++;
    m_items.emplace(id, std::move(item));
    refresh();
    return id;
}

// The pointer stays valid until this entry is removed, as inserting into or erasing from a
// std::map does not move the other entries.
MsgItem_c *MsgStore::getItem(int id)
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : &it->second;
}

bool MsgStore::remove(int id)
{
    const bool had = m_items.erase(id) > 0;
    refresh();
    return had;
}

void MsgStore::show()
{
    m_isShow = true;
    refresh();
}

void MsgStore::hide()
{
    m_isShow = false;
    refresh();
}

void MsgStore::spreadOpen()
{
    m_isSpread = true;
    // With no entries or a hidden panel, refresh sets the flag straight back to false.
    refresh();
}

void MsgStore::spreadClose()
{
    m_isSpread = false;
    refresh();
}

void MsgStore::tapItem(int id)
{
    MsgItem_c *item = getItem(id);
    if (!item || !item->onTap)
        return;
    // copies: the callback may remove its own entry
    const auto onTap = item->onTap;
    MsgItem_c copy = *item;
    onTap(id, copy);
}

void MsgStore::dropTab(double x, double y, double width, double height, double topInset, double unit)
{
    m_direction = x > width / 2 ? PositionDirection_e::Right : PositionDirection_e::Left;
    m_top = y - topInset;
    // Keeps the tab between the top inset and the bottom margin. With height 800, inset 20 and
    // unit 1, a drop at y 790 gives 770, which is too low and becomes 730; a drop at y 30 gives 10
    // and becomes 20.
    if (m_top <= topInset)
        m_top = topInset;
    if (m_top + bottomMarginUnits * unit >= height - topInset)
        m_top = height - topInset - bottomMarginUnits * unit;
    m_placed = true;
    refresh();
}

double MsgStore::tabTop(double height, double tabHeight, double unit) const
{
    if (m_placed)
        return m_top;
    // Height 800, tab height 60 and unit 1 give 690; in a very low window the result stops at 0.
    return std::max(0.0, height - tabHeight - bottomMarginUnits * unit);
}

QString MsgStore::firstSvgName() const
{
    return m_items.empty() ? QString() : m_items.begin()->second.svgName;
}

QVariantList MsgStore::itemList() const
{
    QVariantList list;
    list.reserve(int(m_items.size()));
    for (const auto &[id, item] : m_items)
        list << QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("svgName"), item.svgName},
                            {QStringLiteral("msg"), item.msg}};
    return list;
}
