/*
 * Keeps each local list in up to three places: its pid in one settings row that holds the order, a
 * playlist row, and a song row under the same pid. Reading merges the order with the pids that
 * really have playlist rows. Creation and removal hold the m_localLists gate from reading the
 * order to their end, because both rewrite the whole order row. A coroutine can resume after the
 * catalogue is gone, so the alive watch is asked before members are used again.
 */
#include "store/playlists/playlist_catalogue.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "quillon/manager/popup.h"
#include "quillon/util/json.h"
#include "quillon/util/parse.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/setting_keys/playlists.h"

#include <algorithm>

// The local lists (pids 200 to 298, kept only in the database) and the songs of a list
// read from its row.

namespace {

// The pids whose list rows are stored, readable or not; none when the read failed.
QCoro::Task<std::optional<QList<qint64>>> storedLocalPids()
{
    // A closed database counts as a failed read, not as "no lists", so localDB_createList stops
    // instead of taking every number for free.
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    QList<qint64> range;
    for (qint64 pid = PlaylistEntity_c::pidLocalFirst; pid <= PlaylistEntity_c::pidLocalLast; ++pid)
        range << pid;
    auto reading = WvnDataBase::playlist().gets(range);
    const auto rows = co_await reading;
    if (!rows)
        co_return std::nullopt;
    QList<qint64> stored;
    // Answers are matched to pids by position: entry 3 speaks for pid 203. Only the row's presence
    // is tested, not its data, so an unreadable list still keeps its number.
    for (qsizetype i = 0; i < rows->size() && i < range.size(); ++i)
        if (rows->at(i))
            stored << range[i];
    co_return stored;
}

QString pidsText(const QList<qint64> &pids)
{
    // Starting from an explicit array makes an empty order an empty JSON array; a default Json
    // value would be written as null.
    Json j = Json::array();
    for (const qint64 pid : pids)
        j.push_back(pid);
    return JsonHelper::dump(j);
}

} // namespace

// ---------------------------------------------------------------- local lists

QCoro::Task<QList<qint64>> PlaylistCatalogue::localDB_getListPids()
{
    // A missing port, a missing row and unparsable text all end as an empty list, so the result
    // alone cannot tell "no lists" from "order unreadable". Reading and creating therefore also
    // ask storedLocalPids.
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return {};
    auto reading = rows->getRow(WvnSettingKey::PlaylistLocalPids);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return {};
    co_return MyParse_c::tryParseStringToListInt(*text).value_or(QList<qint64>());
}

QCoro::Task<bool> PlaylistCatalogue::localDB_setListPids(QList<qint64> pids)
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return false;
    auto writing = rows->setRow(WvnSettingKey::PlaylistLocalPids, pidsText(pids));
    co_return co_await writing;
}

QCoro::Task<QList<PlaylistEntity_c>> PlaylistCatalogue::localDB_getList()
{
    const AliveToken::Watch alive = m_alive.watch();
    auto readingPids = localDB_getListPids();
    QList<qint64> pids = co_await readingPids;
    // a damaged order row loses no list: the stored ones it misses follow, by number
    auto readingStored = storedLocalPids();
    const std::optional<QList<qint64>> stored = co_await readingStored;
    // With the order 203, 200 and rows stored for 200, 201 and 203, the result is 203, 200, 201.
    // When the stored pids cannot be read, the order row is used as it is.
    for (const qint64 pid : stored.value_or(QList<qint64>()))
        if (!pids.contains(pid))
            pids << pid;
    QList<PlaylistEntity_c> lists;
    if (!pids.isEmpty() && WvnDataBase::isOpen()) {
        auto reading = WvnDataBase::playlist().gets(pids);
        const auto rows = co_await reading;
        if (rows) {
            for (const auto &row : *rows) {
                // a pid without its row stays in the order, out of the lists
                if (row && row->data())
                    lists << *row->data();
            }
        }
    }
    // One check is enough here, since no member is touched between the awaits above.
    if (!alive)
        throw WvnObjectGone();
    lists_local = lists;
    m_host.localListsChanged();
    co_return lists;
}

QCoro::Task<bool> PlaylistCatalogue::localDB_createList(PlaylistEntity_c record)
{
    const AliveToken::Watch alive = m_alive.watch();
    // Held until the method returns, so two creations at once cannot both find the same free pid.
    auto locking = m_localLists.lock();
    const SerialGate::Holder held = co_await locking;
    auto readingPids = localDB_getListPids();
    QList<qint64> pids = co_await readingPids;
    // the numbers taken are those of the stored lists: the order row may be damaged
    auto readingStored = storedLocalPids();
    const std::optional<QList<qint64>> existing = co_await readingStored;
    if (!alive)
        throw WvnObjectGone();
    // Without the stored numbers a pid in use could be picked, and the new record would be written
    // under an existing list's pid.
    if (!existing) {
        MyPopup::showSWinToast(QStringLiteral("创建失败，无法读取本地歌单"));
        co_return false;
    }
    for (const qint64 taken : *existing)
        if (!pids.contains(taken))
            pids << taken;
    // The limit counts the merged pids: 48 in the order plus 2 stored ones missing from it make
    // 50, and creation is refused.
    if (pids.size() >= maxLocalLists) {
        MyPopup::showSWinToast(QStringLiteral("创建失败，已有50个本地歌单"));
        co_return false;
    }
    // Takes the lowest free number: with 200, 201 and 203 taken the new list becomes 202, so the
    // number of a removed list is used again.
    qint64 pid = PlaylistEntity_c::pidLocalFirst;
    while (pid <= PlaylistEntity_c::pidLocalLast && pids.contains(pid))
        ++pid;
    if (pid > PlaylistEntity_c::pidLocalLast) {
        // the row holds pids outside the range in place of free ones
        MyPopup::showSWinToast(QStringLiteral("创建失败，已有50个本地歌单"));
        co_return false;
    }
    // These fields are set whatever the caller passed. Type 101 is what the list rules treat as
    // local, and state 200 lets the row show its real name.
    record.pid = pid;
    record.uid = 0;
    record.type = 101;
    record.access = 200;
    record.state = 200;
    // the list's row first: a pid in the order never names a list that was not stored
    auto writingRow = WvnDataBase::playlist().sets(QList<PlaylistEntityDB>{PlaylistEntityDB::fromCreate(record, pid)});
    const bool stored = (co_await writingRow).has_value();
    if (!alive)
        throw WvnObjectGone();
    if (!stored)
        co_return false;
    pids << pid;
    auto writingPids = localDB_setListPids(pids);
    if (!co_await writingPids)
        co_return false;
    if (!alive)
        throw WvnObjectGone();
    // The kept record carries no songs; the song row is written by localDB_setSongs.
    record.song.clear();
    lists_local << record;
    m_host.localListsChanged();
    co_return true;
}

// Rewrites the playlist row under the record's own pid and passes its script to the host only
// after a successful write. The order row is untouched, so the gate is not needed.
QCoro::Task<bool> PlaylistCatalogue::localDB_setList(PlaylistEntity_c record)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto writing = WvnDataBase::playlist().sets(QList<PlaylistEntityDB>{PlaylistEntityDB::fromCreate(record, record.pid)});
    const bool written = (co_await writing).has_value();
    if (written && alive)
        m_host.listSaved(record.pid, &record.script, nullptr);
    co_return written;
}

QCoro::Task<bool> PlaylistCatalogue::localDB_setSongs(PlaylistEntity_c record)
{
    const AliveToken::Watch alive = m_alive.watch();
    // The count is derived before the playlist row is written, so 12 songs are stored with
    // song_num 12. If that write fails, the song row is left as it was.
    record.song_num = record.song.size();
    auto writingList = localDB_setList(record);
    if (!co_await writingList)
        co_return false;
    auto writingSongs = WvnDataBase::song().sets(
        QList<SongEntityDB>{SongEntityDB::fromCreate(record.song, record.pid, true)});
    const bool saved = (co_await writingSongs).has_value();
    if (saved && alive) {
        // The pointer leads into this coroutine's own copy of the record, so it is valid only
        // during the call; a host that keeps the songs must copy them.
        m_host.listSaved(record.pid, nullptr, &record.song);
        // an import or a removal shows its count in the lists at once, not after a restart
        followSavedSongs(record);
    }
    co_return saved;
}

QCoro::Task<bool> PlaylistCatalogue::localDB_removeList(qint64 pid)
{
    // Keeps rows of lists outside the local range from being deleted through this method: 199 and
    // 299 are refused before the gate is taken.
    if (pid < PlaylistEntity_c::pidLocalFirst || pid > PlaylistEntity_c::pidLocalLast)
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto locking = m_localLists.lock();
    const SerialGate::Holder held = co_await locking;
    auto readingPids = localDB_getListPids();
    QList<qint64> pids = co_await readingPids;
    pids.removeAll(pid);
    auto writingPids = localDB_setListPids(pids);
    // The order is written first, so a failure here leaves the list and its songs in place.
    if (!co_await writingPids)
        co_return false;
    auto removingSongs = WvnDataBase::song().removes({pid});
    co_await removingSongs;
    auto removingList = WvnDataBase::playlist().removes({pid});
    const bool removed = (co_await removingList).has_value();
    if (!alive)
        throw WvnObjectGone();
    co_return removed;
}

QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistCatalogue::localSongsRow(qint64 pid)
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto reading = WvnDataBase::song().gets({pid});
    const auto rows = co_await reading;
    if (!rows || rows->isEmpty() || !rows->first())
        co_return std::nullopt;
    // A row whose songs cannot be read gives none, while a readable row without songs gives an
    // empty list; callers can tell the two apart.
    const auto songs = rows->first()->data();
    if (!songs)
        co_return std::nullopt;
    co_return *songs;
}
