/*
 * Builds the song's item and passes it to the taskbar port. update() waits for the cover's address
 * and headers before it sends the item in one call, while the duration and state updates go
 * straight through.
 */
#include "manager/taskbar_item.h"

#include "entity/src_image_extend.h"
#include "manager/net_manager.h"

#include <QUrl>

TaskbarItem::TaskbarItem(const WvnPlayerPorts &ports)
    : m_ports(ports)
{
}

QCoro::Task<> TaskbarItem::update(QString name, QString artist, std::optional<qint64> duration,
                                  std::optional<MySrcImage_c> icon)
{
    if (!m_ports.taskbar)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    WvnMediaItem_c item;
    item.title = name;
    item.artist = artist;
    item.duration = duration;
    std::optional<QUrl> cover;
    if (icon) {
        cover = co_await MySrcImageExtend_c::toUri(*icon);
        if (const auto headers = co_await WvnNetManager_c::autoGetHeaders(icon->toMySrc()))
            item.coverHeaders = *headers;
    }
    // This object may be gone or the port removed after the awaits, so the check at the top no
    // longer holds. alive comes first because reading m_ports needs a living object.
    if (!alive || !m_ports.taskbar)
        co_return;
    if (cover)
        item.coverUri = cover->toString(QUrl::FullyEncoded);
    else if (m_ports.src)
        item.coverUri = QUrl::fromLocalFile(m_ports.src->defaultCoverPath()).toString(QUrl::FullyEncoded);
    m_ports.taskbar->cUpdateMediaItem(item);
}

void TaskbarItem::updateDuration(qint64 ms)
{
    if (m_ports.taskbar)
        m_ports.taskbar->updateMediaItemDuration(ms);
}

void TaskbarItem::updateState()
{
    if (m_ports.taskbar)
        m_ports.taskbar->cUpdateState();
}
