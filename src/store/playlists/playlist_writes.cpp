/*
 * Sends the user's changes to their lists to the service and, once it has answered, brings the
 * catalogue and the play queue into line. Each write builds a query and body, posts them through
 * ServiceCall and returns whether the service accepted them. Writes that touch the catalogue after
 * the answer take a watch of m_alive first, since the catalogue may be destroyed while they wait.
 * Saved songs, scripts and listen counts go to m_host, which passes them to the queue. Favourite
 * songs take a longer path: ensure they are loaded, change list_favory, post the whole list, then
 * read it back.
 */
#include "store/playlists/playlist_catalogue.h"

#include "quillon/manager/popup.h"
#include "quillon/util/json.h"
#include "store/service/service_call.h"

// Changes to the user's lists on the service: create, edit, delete, reorder, star,
// replace songs, favourite songs, and the listen count of a played song.

namespace {

using ServiceCall::Env;

Json pidQuery(qint64 pid)
{
    Json q = Json::object();
    q["pid"] = pid;
    return q;
}

Json pidsBody(const QList<qint64> &pids)
{
    // Started as an array so that an empty list goes out as [] and not as null. The order of the
    // pids is the order being saved.
    Json array = Json::array();
    for (const qint64 pid : pids)
        array.push_back(pid);
    return array;
}

} // namespace

// Replaces the list's songs on the service with the whole of list.song, so the caller must hold
// the complete list: a song missing from it is dropped there.
QCoro::Task<bool> PlaylistCatalogue::post_setSong(PlaylistEntity_c list)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto posting = ServiceCall::postJson(QStringLiteral("/api/playlist/set/list/songs"), pidQuery(list.pid),
                                         SongEntity_c::listToJson(list.song),
                                         {{4010, QStringLiteral("缺少希望修改的歌单ID或歌曲列表")},
                                          {4011, QStringLiteral("输入信息有误，修改失败")}},
                                         true);
    const Env env = co_await posting;
    if (!alive || !env->isSuccess())
        co_return false;
    // The host gets a pointer into list, so this has to come before the move below empties it. The
    // null second argument means the script was not part of this save.
    m_host.listSaved(list.pid, nullptr, &list.song);
    if (list.pid == list_favory.pid)
        set_list_favory(std::move(list));
    else
        followSavedSongs(list);
    co_return true;
}

QCoro::Task<bool> PlaylistCatalogue::post_editList(PlaylistEntity_c list)
{
    Json q = pidQuery(list.pid);
    q["name"] = list.name;
    q["icon"] = list.icon.toString();
    q["access"] = list.access;
    q["depict"] = list.depict;
    q["passwd"] = list.passwd;
    // Without a task list the script key is left out of the query altogether, rather than sent
    // empty.
    if (list.script.list)
        q["script"] = JsonHelper::dump(list.script.toJson());
    auto posting = ServiceCall::postForm(QStringLiteral("/api/playlist/set/list"), std::move(q), Json::object(),
                                         {{4010, QStringLiteral("缺少歌单ID或输入信息")},
                                          {4001, QStringLiteral("没有权限修改该歌单信息")},
                                          {4011, QStringLiteral("歌单信息修改失败")}},
                                         true);
    const AliveToken::Watch alive = m_alive.watch();
    const Env env = co_await posting;
    if (!env->isSuccess())
        co_return false;
    // The edit has already succeeded on the service, so a catalogue that is gone skips the notice
    // but still answers true.
    if (alive)
        m_host.listSaved(list.pid, &list.script, nullptr);
    co_return true;
}

// Creates the list but does not reload the created lists; the caller does that. No member is used
// after the wait, so no watch is taken. outOfReach, when given, is written after the answer and
// must outlive the task; it tells a failure outside the service from a refusal.
QCoro::Task<bool> PlaylistCatalogue::post_createlist(PlaylistEntity_c list, MyObj_c<bool> *outOfReach)
{
    Json q = Json::object();
    q["name"] = list.name;
    q["access"] = list.access;
    q["icon"] = list.icon.toString();
    q["passwd"] = list.passwd;
    q["depict"] = list.depict;
    auto posting = ServiceCall::postForm(QStringLiteral("/api/playlist/add/create/list"), std::move(q), Json::object(),
                                         {{4010, QStringLiteral("缺少输入创建歌单所需信息")},
                                          {4011, QStringLiteral("输入信息有误，歌单创建失败")},
                                          {5000, QStringLiteral("歌单创建失败")}},
                                         true);
    const Env env = co_await posting;
    if (outOfReach)
        outOfReach->value = env->isFaild_external();
    co_return env->isSuccess();
}

QCoro::Task<bool> PlaylistCatalogue::post_removelist(PlaylistEntity_c list)
{
    const AliveToken::Watch alive = m_alive.watch();
    // Decided once, before the wait: the address, the error texts and the later reload must all
    // agree even if the user signs out meanwhile. A list of someone else's, or any list while
    // signed out, is unstarred instead of deleted.
    const bool own = signedIn() && list.uid == signedInUid();
    MyErrTipStr_c errs{{4010, QStringLiteral("缺少希望删除的歌单ID")}};
    if (!own)
        errs.addAll({{4013, QStringLiteral("已取消收藏")}});
    auto posting = ServiceCall::postForm(own ? QStringLiteral("/api/playlist/remove/create/list")
                                             : QStringLiteral("/api/playlist/remove/star/list"),
                                         pidQuery(list.pid), Json::object(), std::move(errs), true);
    const Env env = co_await posting;
    if (!alive)
        co_return false;
    // Reloads even after a refusal, so the shown lists go back to what the service holds. The
    // reload is detached: the returned value speaks for the delete alone.
    if (own)
        detach(load_playList_create(), "PlaylistStore.load_playList_create");
    else
        detach(load_playlist_star(), "PlaylistStore.load_playlist_star");
    co_return env->isSuccess();
}

QCoro::Task<bool> PlaylistCatalogue::post_addStarList(PlaylistEntity_c list)
{
    const AliveToken::Watch alive = m_alive.watch();
    bool ok = false;
    // The user's own lists, negative pids and signed-out users are not posted. The star lists are
    // still reloaded below, and the answer stays false.
    if (list.pid >= 0 && signedIn() && list.uid != signedInUid()) {
        auto posting = ServiceCall::postForm(QStringLiteral("/api/playlist/add/star/list"), pidQuery(list.pid),
                                             Json::object(),
                                             {{4010, QStringLiteral("缺少歌单ID")},
                                              {4011, QStringLiteral("收藏失败")},
                                              {4013, QStringLiteral("收藏成功")}},
                                             true);
        const Env env = co_await posting;
        if (!alive)
            co_return false;
        // 4013: starred already, which is what the user asked for
        ok = env->isSuccess() || env->code == 4013;
        // Marked before the reload, so the star shows even if the reload then fails.
        if (ok)
            starPlaylistMap.insert(list.pid, true);
    }
    auto reloading = load_playlist_star();
    co_await reloading;
    co_return ok;
}

// Refuses a negative pid, a signed-out user or the user's own list at once, without a reload. Pass
// reload as false when unstarring several lists, and load the star lists once afterwards.
QCoro::Task<bool> PlaylistCatalogue::post_removeStarList(PlaylistEntity_c list, bool reload)
{
    if (list.pid < 0 || !signedIn() || list.uid == signedInUid())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto posting = ServiceCall::postForm(QStringLiteral("/api/playlist/remove/star/list"), pidQuery(list.pid),
                                         Json::object(),
                                         {{4010, QStringLiteral("缺少歌单ID")},
                                          {4011, QStringLiteral("取消收藏失败")},
                                          {4013, QStringLiteral("已取消收藏")}},
                                         true);
    const Env env = co_await posting;
    if (!alive)
        co_return false;
    const bool ok = env->isSuccess();
    if (ok)
        starPlaylistMap.insert(list.pid, false);
    if (reload) {
        auto reloading = load_playlist_star();
        co_await reloading;
    }
    co_return ok;
}

QCoro::Task<bool> PlaylistCatalogue::post_setStarLists(QList<qint64> pids)
{
    auto posting = ServiceCall::postJson(QStringLiteral("/api/playlist/order/star/list"), Json::object(),
                                         pidsBody(pids),
                                         {{4010, QStringLiteral("缺少歌单ID")}, {4011, QStringLiteral("歌单重排序失败")}},
                                         true);
    const Env env = co_await posting;
    co_return env->isSuccess();
}

// Saves the order only: the catalogue's lists stay as they are, whatever the answer, so the caller
// keeps its own rows in step.
QCoro::Task<bool> PlaylistCatalogue::post_setCreatedLists(QList<qint64> pids)
{
    auto posting = ServiceCall::postJson(QStringLiteral("/api/playlist/order/create/list"), Json::object(),
                                         pidsBody(pids),
                                         {{4010, QStringLiteral("缺少歌单ID")}, {4011, QStringLiteral("歌单重排序失败")}},
                                         true);
    const Env env = co_await posting;
    co_return env->isSuccess();
}

QCoro::Task<bool> PlaylistCatalogue::post_playlist_addListen(PlaylistEntity_c playlist, QString srcText)
{
    // Tested before the throttle, so that a local list or a signed-out user does not use up the
    // minute's count. A post that fails later has used it.
    if (playlist.pid < 1 || !signedIn())
        co_return false;
    // one count a minute at most, the first of a burst
    if (!m_addListenThrottle.notify(true))
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto posting = ServiceCall::postJson(QStringLiteral("/api/playlist/add/listen/list"), pidQuery(playlist.pid),
                                         Json(JsonHelper::toStd(srcText)), {}, false);
    const Env env = co_await posting;
    if (!alive || !env->isSuccess())
        co_return false;
    m_host.listenCounted(playlist.pid);
    co_return true;
}

// ---------------------------------------------------------------- favourite songs

QCoro::Task<bool> PlaylistCatalogue::ensureFavorySongs()
{
    if (!signedIn()) {
        MyPopup::showSWinToast(QStringLiteral("请先登录账号"));
        co_return false;
    }
    if (list_favory.songAvailable)
        co_return true;
    const AliveToken::Watch alive = m_alive.watch();
    // Ties the load to the signed-in session. If the account changes during the wait, the songs
    // read for the earlier one are dropped instead of becoming the new user's favourites.
    const Generation::Ticket session = m_session.current();
    // The songs are loaded into a copy, so list_favory stays untouched until the load has
    // succeeded for the same session.
    PlaylistEntity_c favory = list_favory;
    if (favory.pid < 0)
        co_return false;
    auto loading = loadSongsOfList(favory, true, MyLoadPlain_e::NetOrCache);
    const bool ok = co_await loading;
    if (!alive || !m_session.isCurrent(session) || !ok)
        co_return false;
    set_list_favory(std::move(favory));
    co_return true;
}

QCoro::Task<bool> PlaylistCatalogue::list_favory_addSong(SongEntity_c song)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto ensuring = ensureFavorySongs();
    if (!co_await ensuring || !alive)
        co_return false;
    // list_favory changes before the service has agreed. The reload after the post runs on failure
    // too, and replaces the local guess with the service's list.
    list_favory.prevSong(song);
    auto posting = post_setSong(list_favory);
    const bool ok = co_await posting;
    if (!alive)
        co_return false;
    detach(load_playlist_favory(), "PlaylistStore.load_playlist_favory");
    co_return ok;
}

QCoro::Task<bool> PlaylistCatalogue::list_favory_removeSong(SongEntity_c song)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto ensuring = ensureFavorySongs();
    if (!co_await ensuring || !alive)
        co_return false;
    const QString key = favoryKey(song);
    bool removed = false;
    // Walks backwards because removeAt shifts the later rows down. Removing A from [A, B, A] takes
    // row 2, keeps row 1 and takes row 0, leaving [B]; every duplicate goes. The reference s must
    // not be used after the removal.
    for (qsizetype i = list_favory.song.size() - 1; i >= 0; --i) {
        const SongEntity_c &s = list_favory.song.at(i);
        if (s.audio.size() == song.audio.size() && favoryKey(s) == key) {
            list_favory.song.removeAt(i);
            removed = true;
        }
    }
    // The song is already absent, which is the result asked for, so it counts as success with no
    // post.
    if (!removed)
        co_return true;
    list_favory.song_num = list_favory.song.size();
    auto posting = post_setSong(list_favory);
    const bool ok = co_await posting;
    if (!alive)
        co_return false;
    detach(load_playlist_favory(), "PlaylistStore.load_playlist_favory");
    co_return ok;
}
