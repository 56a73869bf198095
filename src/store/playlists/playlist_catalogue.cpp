/*
 * Loads the lists in pairs of steps: a FromRow step reads what is stored here, a FromNet step asks
 * the service and writes the answer back for the next start. MyLoadPlain_c::inline_load gets both,
 * and `loadPlain` decides which run; each step gives true when it worked and leaves its result
 * through the `out` or `list` pointer. The class methods then put the records in pid order and
 * hand them to the set_ methods, which tell the host. The loads of the user's own lists hold an
 * alive watch and a session ticket across each wait, so a sign-out in between drops their result.
 */
#include "store/playlists/playlist_catalogue.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "entity/record_json.h"
#include "store/playlists/playlist_ports.h"
#include "quillon/manager/popup.h"
#include "quillon/util/json.h"
#include "quillon/util/parse.h"
#include "store/service/service_call.h"
#include "store/service/service_rows.h"
#include "store/playlists/song_list_rules.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/logger.h"

#include <QUrlQuery>

// The user's catalogue: created, starred and favourites lists from the settings rows
// and from the service, the songs of any list by its pid, the playlist search, and
// the user's session.

namespace {

using ServiceCall::Env;
using ServiceRows::intsOf;
using ServiceRows::readCountedRow;
using ServiceRows::writeSyncedRow;

// An element that cannot be read is logged and left out, so one bad record does not cost the
// others: three elements with a broken second give two records, in the order of the answer.
QList<PlaylistEntity_c> recordsOf(const Json &data)
{
    QList<PlaylistEntity_c> out;
    if (!data.is_array())
        return out;
    for (const Json &e : data) {
        try {
            out << PlaylistEntity_c::fromJson(e);
        } catch (const std::exception &err) {
            EntityLog::playlistStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(err)}));
        }
    }
    return out;
}

// `out` points to a variable of the caller, which must outlive the wait. The parse result is
// stored before it is judged: a text that holds no number list leaves `*out` empty and gives
// false.
QCoro::Task<bool> pidsFromRow(qint64 key, std::optional<QList<qint64>> *out)
{
    auto reading = readCountedRow(key);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return false;
    *out = MyParse_c::tryParseStringToListInt(*text);
    co_return out->has_value();
}

// Shared by the created and the starred pids, which differ only in path, messages and row key. An
// answer that intsOf cannot read ends before the write, so the row keeps the pids it had.
QCoro::Task<bool> pidsFromNet(QString path, MyErrTipStr_c errs, qint64 key, std::optional<QList<qint64>> *out,
                              MyObj_c<bool> *box, bool doErrTip)
{
    auto asking = ServiceCall::get(std::move(path), Json::object(), std::move(errs), doErrTip);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    *out = intsOf(env->data);
    if (!*out)
        co_return false;
    // The row gets a JSON array, for example [3001,3002] for two pids, in the order of the
    // service; that order later decides the order of the lists.
    Json array = Json::array();
    for (const qint64 pid : **out)
        array.push_back(pid);
    writeSyncedRow(key, JsonHelper::dump(array));
    co_return true;
}

// All or nothing: the records gather in a local list that is moved to `out` only after the last
// one was read, so a bad element fails the whole row and `out` stays as it was. The throw for data
// that is no array lands in the catch below and is logged like a parse error.
QCoro::Task<bool> createInfoFromRow(std::optional<QList<PlaylistEntity_c>> *out)
{
    auto reading = readCountedRow(WvnSettingKey::PlaylistCreatedLists);
    const std::optional<QString> text = co_await reading;
    if (!text || text->isEmpty())
        co_return false;
    try {
        const Json data = JsonHelper::parse(*text);
        if (!data.is_array())
            throw std::runtime_error("not a JSON array");
        QList<PlaylistEntity_c> records;
        for (const Json &e : data)
            records << PlaylistEntity_c::fromJson(e);
        *out = std::move(records);
        co_return true;
    } catch (const std::exception &e) {
        EntityLog::playlistStore().severe(MyLogItem(QStringLiteral("json解析错误"), {EntityLog::whatWithoutInput(e)}));
        co_return false;
    }
}

QCoro::Task<bool> createInfoFromNet(std::optional<QList<PlaylistEntity_c>> *out, MyObj_c<bool> *box, bool doErrTip)
{
    auto asking = ServiceCall::get(QStringLiteral("/api/playlist/get/create/listInfo"), Json::object(),
                                       {{5000, QStringLiteral("加载创建的歌单失败")}}, doErrTip);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    *out = recordsOf(env->data);
    // The row takes the answer's own JSON, not a dump of the parsed records; createInfoFromRow
    // parses it with the same fromJson.
    writeSyncedRow(WvnSettingKey::PlaylistCreatedLists, JsonHelper::dump(env->data));
    co_return true;
}

// The row holds a single pid as plain text, and blanks around it do no harm. An empty or
// non-numeric text fails the conversion and counts as no stored pid.
QCoro::Task<bool> favoryFromRow(std::optional<qint64> *out)
{
    auto reading = readCountedRow(WvnSettingKey::PlaylistFavoryPid);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return false;
    bool ok = false;
    const qint64 pid = text->trimmed().toLongLong(&ok);
    if (!ok)
        co_return false;
    *out = pid;
    co_return true;
}

QCoro::Task<bool> favoryFromNet(std::optional<qint64> *out, MyObj_c<bool> *box, bool doErrTip)
{
    auto asking = ServiceCall::get(QStringLiteral("/api/playlist/get/favory/pid"), Json::object(),
                                       {{5000, QStringLiteral("加载 最喜欢的音乐 时失败")}}, doErrTip);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    // toLongLong also gives 0 when it fails, so only `ok` tells a real 0 from a bad answer. The
    // row is written after this test and never takes an unreadable pid.
    bool ok = false;
    const qint64 pid = JsonHelper::toText(env->data).trimmed().toLongLong(&ok);
    if (!ok)
        co_return false;
    *out = pid;
    writeSyncedRow(WvnSettingKey::PlaylistFavoryPid, QString::number(pid));
    co_return true;
}

// Pids without a usable row are skipped, and one found list is enough for true: of three pids with
// two rows, `out` gets two lists and the step succeeds. It fails only when the database is closed,
// the read fails or nothing was found.
QCoro::Task<bool> listsFromRows(const QList<qint64> *pids, QList<PlaylistEntity_c> *out)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    auto reading = WvnDataBase::playlist().gets(*pids);
    const auto rows = co_await reading;
    if (!rows)
        co_return false;
    QList<PlaylistEntityDB> used;
    for (const auto &row : *rows) {
        if (!row || !row->data())
            continue;
        *out << *row->data();
        // `rows` is const, so the use is counted on a copy, and only rows that gave a list are
        // written back.
        PlaylistEntityDB counted = *row;
        counted.info.addUseData();
        used << counted;
    }
    if (!used.isEmpty())
        WvnDataBase::playlist().sets(std::move(used)); // queued at once, not awaited
    co_return !out->isEmpty();
}

// Runs detached from listsFromNet, so the records come by value: the coroutine owns its copy while
// the caller goes on to change or move its own.
QCoro::Task<> storeListRows(QList<PlaylistEntity_c> records)
{
    if (!WvnDataBase::isOpen())
        co_return;
    QList<PlaylistEntityDB> rows;
    for (const PlaylistEntity_c &r : records) {
        // The pid and the list's own time go along with each record. A record for which syncGetDB
        // gives no row is passed over, and when none gives one, nothing is written.
        auto getting = PlaylistEntityDB::syncGetDB(r, r.pid, r.lasted_time);
        if (std::optional<PlaylistEntityDB> row = co_await getting)
            rows << std::move(*row);
    }
    if (rows.isEmpty())
        co_return;
    auto writing = WvnDataBase::playlist().sets(std::move(rows));
    co_await writing;
}

QCoro::Task<bool> listsFromNet(const QList<qint64> *pids, bool limitState, QList<PlaylistEntity_c> *out,
                               MyObj_c<bool> *box, bool doErrTip)
{
    // the service reads the pids from the path text
    QUrlQuery query;
    // Each pid becomes an item of its own under the same name: pids 3001 and 3002 with limitState
    // true give limit_state=true&pid=3001&pid=3002.
    query.addQueryItem(QStringLiteral("limit_state"), limitState ? QStringLiteral("true") : QStringLiteral("false"));
    for (const qint64 pid : *pids)
        query.addQueryItem(QStringLiteral("pid"), QString::number(pid));
    auto asking = ServiceCall::get(
        QStringLiteral("/api/playlist/get/list/bypids?") + query.toString(QUrl::FullyEncoded), Json::object(),
        {{4010, QStringLiteral("未输入歌单ID")}, {4011, QStringLiteral("歌单信息获取失败")}}, doErrTip);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    *out = recordsOf(env->data);
    // The rows are written in the background, so the caller gets its lists without waiting for the
    // database.
    detach(storeListRows(*out), "PlaylistStore.storeListRows");
    co_return true;
}

// Gives true for an existing row and also for a local list (type 101) without one. For a list of
// another type a missing row is a failure, which tells the caller that the songs are still unknown
// rather than none.
QCoro::Task<bool> songsFromRow(PlaylistEntity_c *list)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    auto reading = WvnDataBase::song().gets({list->pid});
    const auto rows = co_await reading;
    if (!rows)
        co_return false;
    if (rows->isEmpty() || !rows->first()) {
        // a local list gets its songs row with its first song: none yet is an empty list
        if (list->type != 101)
            co_return false;
        list->song.clear();
        list->songAvailable = true;
        co_return true;
    }
    const auto songs = rows->first()->data();
    if (!songs)
        co_return false;
    SongEntityDB counted = *rows->first();
    counted.info.addUseData();
    WvnDataBase::song().sets(QList<SongEntityDB>{counted}); // queued at once, not awaited
    list->song = *songs;
    list->songAvailable = true;
    co_return true;
}

// Fills `list` in place and then stores its songs under its pid. The password goes out only when
// the caller asks for it; loadSongsOfList decides that.
QCoro::Task<bool> songsFromNet(PlaylistEntity_c *list, bool withPasswd, bool doTip, MyObj_c<bool> *box)
{
    Json query = Json::object();
    query["pid"] = list->pid;
    if (withPasswd)
        query["passwd"] = list->passwd; // the log's redaction hides this value
    auto asking = ServiceCall::get(QStringLiteral("/api/playlist/get/list/songs"), std::move(query),
                                       {{4010, QStringLiteral("未输入歌单ID")},
                                        {4011, QStringLiteral("歌曲列表获取失败")},
                                        {4012, QStringLiteral("该歌单已被删除")},
                                        {4014, QStringLiteral("该歌单已被锁定")},
                                        {5000, QStringLiteral("歌曲列表获取失败")}},
                                       doTip);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    QList<SongEntity_c> songs;
    // The songs come either as a JSON array or as a string that itself holds the JSON text, so
    // both forms are read.
    if (env->data.is_array()) {
        songs = SongEntity_c::listFromJson(env->data).value_or(QList<SongEntity_c>());
    } else if (env->data.is_string()) {
        const QString text = JsonHelper::toText(env->data);
        if (!text.isEmpty())
            songs = SongEntity_c::listFromJsonStr(text).value_or(QList<SongEntity_c>());
    }
    // The list is filled before the row is queued and the write is not awaited, so the songs are
    // usable at once, with the database closed as well.
    list->song = songs;
    list->songAvailable = true;
    if (WvnDataBase::isOpen())
        WvnDataBase::song().sets(
            QList<SongEntityDB>{SongEntityDB::fromCreate(songs, list->pid, false, list->lasted_time)});
    co_return true;
}

} // namespace

// ---------------------------------------------------------------- helpers

PlaylistCatalogue::PlaylistCatalogue(const PlaylistStorePorts &ports, IPlaylistCatalogueHost &host)
    : m_ports(ports)
    , m_host(host)
{
}

// The user port may be null, which counts as signed out; each load of the user's own lists then
// ends before it asks anything.
bool PlaylistCatalogue::signedIn() const
{
    return m_ports.user && m_ports.user->isSignedIn();
}

// Gives -1 without a user port. Ask signedIn() first, as loadSongsOfList does, before comparing
// this with a list's uid.
qint64 PlaylistCatalogue::signedInUid() const
{
    return m_ports.user ? m_ports.user->uid() : -1;
}

// The key under which favorySongMap knows a song: the dumped array of its audio-source texts. Two
// song objects with the same sources in the same order share a key whatever their ids; the same
// sources in another order give a different key.
QString PlaylistCatalogue::favoryKey(const SongEntity_c &song)
{
    Json array = Json::array();
    for (const QString &text : song.audioToJson())
        array.push_back(text);
    return JsonHelper::dump(array);
}

// Sorts in place by swapping: the first `i` records are settled, and each pid looks for its record
// only from `i` on. With pids 7, 9, 8 and records 8, 7, 9, the steps give 7, 8, 9, then 7, 9, 8. A
// pid without a record moves nothing and leaves `i` where it is. Records whose pid is not in
// `pids` end up behind the settled ones, and `reset`, which may be empty, is not called for them.
void PlaylistCatalogue::orderByPids(QList<PlaylistEntity_c> &records, const QList<qint64> &pids,
                                const std::function<void(PlaylistEntity_c &)> &reset)
{
    qsizetype i = 0;
    for (const qint64 pid : pids) {
        if (i >= records.size())
            break;
        for (qsizetype j = i; j < records.size(); ++j) {
            if (records.at(j).pid != pid)
                continue;
            records.swapItemsAt(i, j);
            if (reset)
                reset(records[i]);
            ++i;
            break;
        }
    }
}

// Negative pids are never starred, whatever the map holds; a pid missing from the map counts as
// not starred.
bool PlaylistCatalogue::isStarPlaylist(qint64 pid) const
{
    return pid >= 0 && starPlaylistMap.value(pid, false);
}

void PlaylistCatalogue::resetPlaylist_isstar(QList<PlaylistEntity_c> &lists) const
{
    for (PlaylistEntity_c &l : lists)
        l.isstar = isStarPlaylist(l.pid);
}

// The new lists are in place before the host is told, so a listener that reads lists_my from the
// call sees the new state. The other setters keep the same order.
void PlaylistCatalogue::set_lists_my(QList<PlaylistEntity_c> lists)
{
    lists_my = std::move(lists);
    m_host.listsChanged(QStringLiteral("lists_my"));
}

void PlaylistCatalogue::set_lists_star(QList<PlaylistEntity_c> lists)
{
    lists_star = std::move(lists);
    m_host.listsChanged(QStringLiteral("lists_star"));
}

// The type is forced to 100 whatever the record carried, and the song map is rebuilt from nothing,
// so keys of songs no longer in the list cannot linger. Both are done before the host hears of it,
// which keeps list and map in step for listeners.
void PlaylistCatalogue::set_list_favory(PlaylistEntity_c record)
{
    list_favory = std::move(record);
    list_favory.type = 100;
    favorySongMap.clear();
    for (const SongEntity_c &s : list_favory.song)
        favorySongMap.insert(favoryKey(s), true);
    m_host.listsChanged(QStringLiteral("list_favory"));
}

// Looks in the local lists, then the favourites, then the created lists, and stops at the first
// match, so one call tells the host of one change. Starred lists are not searched. False means
// that no list here has this pid and nothing changed.
bool PlaylistCatalogue::replaceListRecord(const PlaylistEntity_c &list)
{
    const auto replaceIn = [&list](QList<PlaylistEntity_c> &lists) {
        for (PlaylistEntity_c &l : lists)
            if (l.pid == list.pid) {
                l = list;
                return true;
            }
        return false;
    };
    if (replaceIn(lists_local)) {
        m_host.localListsChanged();
        return true;
    }
    if (list_favory.pid == list.pid) {
        // Goes through the setter so that the favourite song map follows the new songs; the setter
        // also tells the host.
        set_list_favory(list);
        return true;
    }
    if (replaceIn(lists_my)) {
        m_host.listsChanged(QStringLiteral("lists_my"));
        return true;
    }
    return false;
}

// Only local and created lists are followed, the local ones first. Unlike replaceListRecord this
// leaves name, type and the other fields alone and touches just the count and the songs.
void PlaylistCatalogue::followSavedSongs(const PlaylistEntity_c &saved)
{
    const auto follow = [&saved](QList<PlaylistEntity_c> &lists) {
        for (PlaylistEntity_c &l : lists)
            if (l.pid == saved.pid) {
                l.song_num = saved.song.size();
                // The count follows every save, but songs are copied only into a record that had
                // them loaded. After a save of 12 songs an unloaded record says 12 and stays
                // marked as unloaded, so its songs are still fetched when needed.
                if (l.songAvailable)
                    l.song = saved.song;
                return true;
            }
        return false;
    };
    if (follow(lists_local)) {
        m_host.localListsChanged();
        return;
    }
    if (follow(lists_my))
        m_host.listsChanged(QStringLiteral("lists_my"));
}

// ---------------------------------------------------------------- loads

QCoro::Task<bool> PlaylistCatalogue::load_playList_create(MyLoadPlain_e loadPlain, bool doErrTip)
{
    if (!signedIn())
        co_return false;
    // Both are taken before the first wait. `alive` must be tested first after a wait, because
    // reading m_session needs this object to exist still.
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket session = m_session.current();
    std::optional<QList<qint64>> pids;
    auto loading = MyLoadPlain_c::inline_load(
        [&pids] { return pidsFromRow(WvnSettingKey::PlaylistCreatedPids, &pids); },
        [&pids, doErrTip](MyObj_c<bool> *box) {
            return pidsFromNet(QStringLiteral("/api/playlist/get/create/list"),
                               {{5000, QStringLiteral("加载创建的歌单失败")}}, WvnSettingKey::PlaylistCreatedPids,
                               &pids, box, doErrTip);
        },
        loadPlain);
    const bool ok = co_await loading;
    if (!alive || !m_session.isCurrent(session) || !ok || !pids)
        co_return false;
    // The pids give the order and this second load gives the records; either one failing leaves
    // lists_my as it was.
    auto infos = load_playlist_create_listInfo(loadPlain, doErrTip);
    std::optional<QList<PlaylistEntity_c>> records = co_await infos;
    if (!alive || !m_session.isCurrent(session) || !records)
        co_return false;
    // The records carry no loaded songs yet, and a created list is shown as neither the favourites
    // nor starred, so the three marks are set here whatever the source said.
    orderByPids(*records, *pids, [](PlaylistEntity_c &r) {
        r.songAvailable = false;
        r.islove = false;
        r.isstar = false;
    });
    set_lists_my(std::move(*records));
    co_return true;
}

// Uses no member after its wait and so needs no alive watch; the caller checks object and session
// itself before it uses the records.
QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistCatalogue::load_playlist_create_listInfo(
    MyLoadPlain_e loadPlain, bool doErrTip)
{
    if (!signedIn())
        co_return std::nullopt;
    std::optional<QList<PlaylistEntity_c>> records;
    auto loading = MyLoadPlain_c::inline_load([&records] { return createInfoFromRow(&records); },
                                              [&records, doErrTip](MyObj_c<bool> *box) {
                                                  return createInfoFromNet(&records, box, doErrTip);
                                              },
                                              loadPlain);
    const bool ok = co_await loading;
    if (!ok)
        co_return std::nullopt;
    co_return records;
}

QCoro::Task<bool> PlaylistCatalogue::load_playlist_star(MyLoadPlain_e loadPlain, bool doErrTip)
{
    if (!signedIn())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket session = m_session.current();
    std::optional<QList<qint64>> pids;
    auto loading = MyLoadPlain_c::inline_load(
        [&pids] { return pidsFromRow(WvnSettingKey::PlaylistStarPids, &pids); },
        [&pids, doErrTip](MyObj_c<bool> *box) {
            return pidsFromNet(QStringLiteral("/api/playlist/get/star/list"),
                               {{5000, QStringLiteral("加载收藏的歌单失败")}}, WvnSettingKey::PlaylistStarPids, &pids,
                               box, doErrTip);
        },
        loadPlain);
    const bool ok = co_await loading;
    if (!alive || !m_session.isCurrent(session) || !ok || !pids)
        co_return false;
    // The map must be filled before load_lists_byPids runs, because that method sets each record's
    // isstar from it.
    starPlaylistMap.clear();
    for (const qint64 pid : *pids)
        starPlaylistMap.insert(pid, true);
    auto byPids = load_lists_byPids(*pids, false, loadPlain, doErrTip);
    std::optional<QList<PlaylistEntity_c>> records = co_await byPids;
    if (!alive || !m_session.isCurrent(session) || !records)
        co_return false;
    for (PlaylistEntity_c &r : *records)
        r.isstar = true;
    set_lists_star(std::move(*records));
    m_host.starsChanged();
    co_return true;
}

// Three loads in a row: the pid of the favourites, the record of that pid, then its songs. The
// first two must succeed, and the record load must give exactly one list; otherwise the present
// favourites stay.
QCoro::Task<bool> PlaylistCatalogue::load_playlist_favory(MyLoadPlain_e loadPlain, bool doErrTip)
{
    if (!signedIn())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket session = m_session.current();
    std::optional<qint64> pid;
    auto loading = MyLoadPlain_c::inline_load([&pid] { return favoryFromRow(&pid); },
                                              [&pid, doErrTip](MyObj_c<bool> *box) { return favoryFromNet(&pid, box, doErrTip); },
                                              loadPlain);
    const bool ok = co_await loading;
    if (!alive || !m_session.isCurrent(session) || !ok || !pid)
        co_return false;
    auto byPids = load_lists_byPids({*pid}, true, loadPlain, doErrTip);
    std::optional<QList<PlaylistEntity_c>> records = co_await byPids;
    if (!alive || !m_session.isCurrent(session) || !records || records->size() != 1)
        co_return false;
    PlaylistEntity_c record = records->first();
    // `record` is passed by reference and filled in place, so it has to stay in this frame until
    // the wait is over.
    auto songs = loadSongsOfList(record, doErrTip, loadPlain);
    co_await songs; // the favourites are set even when their songs failed
    if (!alive || !m_session.isCurrent(session))
        co_return false;
    set_list_favory(std::move(record));
    co_return true;
}

// Null means that the load failed, an empty list that no pids were asked for. The steps point at
// `pids` and `records` in this frame. There is no session check here, since a search needs no
// signed-in user; callers that depend on the session test it after their wait.
QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistCatalogue::load_lists_byPids(QList<qint64> pids,
                                                                                   bool limit_state,
                                                                                   MyLoadPlain_e loadPlain,
                                                                                   bool doErrTip)
{
    if (pids.isEmpty())
        co_return QList<PlaylistEntity_c>();
    const AliveToken::Watch alive = m_alive.watch();
    QList<PlaylistEntity_c> records;
    auto loading = MyLoadPlain_c::inline_load(
        [&pids, &records] { return listsFromRows(&pids, &records); },
        [&pids, &records, limit_state, doErrTip](MyObj_c<bool> *box) {
            records.clear(); // a database step before it may have found some
            return listsFromNet(&pids, limit_state, &records, box, doErrTip);
        },
        loadPlain);
    const bool ok = co_await loading;
    if (!alive || !ok)
        co_return std::nullopt;
    // The lambda reads the star map through `this`, hence the alive check before it.
    orderByPids(records, pids, [this](PlaylistEntity_c &r) {
        r.songAvailable = false;
        r.islove = false;
        r.isstar = isStarPlaylist(r.pid);
    });
    co_return records;
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistCatalogue::load_search(QString text)
{
    Json query = Json::object();
    query["str"] = text;
    auto asking = ServiceCall::get(QStringLiteral("/api/search/list"), std::move(query),
                                       {{4010, QStringLiteral("未输入搜索内容")},
                                        {4011, QStringLiteral("输入信息有误，搜索失败")}},
                                       true);
    const Env env = co_await asking;
    if (!env->isSuccess())
        co_return std::nullopt;
    QList<qint64> pids;
    // A text that is itself a number is also tried as a pid and goes first, ahead of the hits: "
    // 3021 " gives 3021 and then what the service found. "-5" converts too but is dropped as
    // negative.
    bool ok = false;
    const qint64 asPid = text.trimmed().toLongLong(&ok);
    if (ok && asPid >= 0)
        pids << asPid;
    if (const auto hits = intsOf(env->data))
        pids << *hits;
    if (pids.isEmpty())
        co_return QList<PlaylistEntity_c>();
    auto byPids = load_lists_byPids(std::move(pids));
    co_return co_await byPids;
}

// ---------------------------------------------------------------- songs of a list

QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistCatalogue::load_playList_song(PlaylistEntity_c list, bool doTip,
                                                                                MyLoadPlain_e loadPlain)
{
    // The pid alone decides where the songs come from: the library port for pidLocalSongs, the
    // history rows for pidHistory, and loadSongsOfList for the others.
    if (list.pid < 0)
        co_return std::nullopt;
    if (list.pid == PlaylistEntity_c::pidLocalSongs) {
        if (!m_ports.library)
            co_return std::nullopt;
        auto reading = m_ports.library->localSongs();
        co_return co_await reading;
    }
    if (list.pid == PlaylistEntity_c::pidHistory) {
        auto reading = historySongs();
        co_return co_await reading;
    }
    // Local lists run from pidLocalFirst to 299, both included. A pid outside that range and below
    // pidNetFirst belongs to no loadable list and gives null without a read.
    const bool localList = list.pid >= PlaylistEntity_c::pidLocalFirst && list.pid <= 299;
    if (!localList && list.pid < PlaylistEntity_c::pidNetFirst)
        co_return std::nullopt;
    auto loading = loadSongsOfList(list, doTip, loadPlain);
    if (!co_await loading)
        co_return std::nullopt;
    co_return list.song;
}

// Works on the caller's list through a reference, so that object must stay alive and in place
// until the task ends; both callers keep it in their own coroutine frame.
QCoro::Task<bool> PlaylistCatalogue::loadSongsOfList(PlaylistEntity_c &list, bool doTip, MyLoadPlain_e loadPlain)
{
    // Tested before either source is asked, so a list in another state does not show its stored
    // songs either.
    if (list.state != 200) {
        if (doTip)
            MyPopup::showSWinToast(QStringLiteral("不允许访问该歌单内容"));
        co_return false;
    }
    // a local list never leaves the database
    if (list.type == 101)
        loadPlain = MyLoadPlain_e::OnlyCache;
    // The password is sent for a list with access 100 unless the signed-in user owns it. Signed in
    // as 42, a list of uid 42 goes without it and one of uid 7 with it; signed out, both go with
    // it.
    const bool withPasswd = list.access == 100 && !(signedIn() && signedInUid() == list.uid);
    PlaylistEntity_c *target = &list;
    auto loading = MyLoadPlain_c::inline_load(
        [target] { return songsFromRow(target); },
        [target, withPasswd, doTip](MyObj_c<bool> *box) { return songsFromNet(target, withPasswd, doTip, box); },
        loadPlain);
    const bool ok = co_await loading;
    // The songs now held replace the count the record came with, so the two agree after each
    // successful load.
    if (ok)
        list.song_num = list.song.size();
    co_return ok;
}

// Null when the database is closed or the read fails. The limit is applied in the query, so older
// rows past historyLimit are not read at all.
QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistCatalogue::historySongs()
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto reading = HistorySongEntityDB::findNewestFirst(WvnSongListRules::historyLimit);
    const auto rows = co_await reading;
    if (!rows)
        co_return std::nullopt;
    co_return WvnSongListRules::historySongs(*rows);
}

// ---------------------------------------------------------------- the user's session

QCoro::Task<> PlaylistCatalogue::signIn(bool atStartUp)
{
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket session = m_session.current();
    // The stored rows come first so that the lists can show without the network; the service loads
    // further down replace them as each one answers.
    auto favory = load_playlist_favory(MyLoadPlain_e::OnlyCache);
    auto star = load_playlist_star(MyLoadPlain_e::OnlyCache);
    auto created = load_playList_create(MyLoadPlain_e::OnlyCache);
    // tasks start at once: the three run interleaved and are awaited together
    co_await favory;
    co_await star;
    co_await created;
    if (!alive || !m_session.isCurrent(session))
        co_return;
    // load_playlist_star tells of the stars only when its records loaded too. This call also
    // covers a star map that was refilled while the records behind it failed.
    m_host.starsChanged();
    if (atStartUp && m_ports.settings && m_ports.settings->offlineInitApp())
        co_return;
    // at start the program asks by itself: a failure is logged, not told
    const bool tip = !atStartUp;
    // Not awaited, so signIn ends before the service has answered. Each load takes its own session
    // ticket as it starts, and a sign-out in the meantime keeps its late answer out of the lists.
    detach(load_playlist_favory(MyLoadPlain_e::OnlyNet, tip), "PlaylistStore.load_playlist_favory");
    detach(load_playlist_star(MyLoadPlain_e::OnlyNet, tip), "PlaylistStore.load_playlist_star");
    detach(load_playList_create(MyLoadPlain_e::OnlyNet, tip), "PlaylistStore.load_playList_create");
}

// Empties what belongs to the user; the local lists stay.
void PlaylistCatalogue::signOut()
{
    // Comes first: loads still waiting hold a ticket of the old session, find it outdated when
    // they resume, and end without filling the lists cleared below.
    m_session.invalidate();
    set_lists_my({});
    set_lists_star({});
    // An empty record also empties the favourite song map, which the setter rebuilds from the
    // record's songs.
    set_list_favory(PlaylistEntity_c());
    starPlaylistMap.clear();
}
