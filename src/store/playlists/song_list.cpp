/*
 * Joins one playlist to the list controller that shows it: the controller asks this adapter for
 * its buttons, menus, saves and reloads, and the adapter answers from its options or with a
 * default. Playing goes through PlaylistStore, while dialogs and pages are reached through the
 * shared WvnSongListPorts. The songs exist twice, in m_list and in the controller, and the two are
 * brought together by setPlaylistSongs and by the default save. Menu changes run inside the
 * controller's autoSave and answer SaveAndUpdate when something changed. Dialogs and loads take
 * time, so code after a wait checks m_alive and looks songs up again by sid, not by their old row.
 */
#include "store/playlists/song_list.h"

#include "database/sql/lyric_cache.h"
#include "manager/audio_player.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/random.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/user/user_store.h"

#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {
// Awaits a task and drops its value, so that it can be detached as a plain Task<>. The task is
// taken by value and therefore lives in this coroutine's frame until it ends.
template<class T> QCoro::Task<> dropSongListResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace

// One set of ports shared by all song lists, made on first use. A port left unset takes its menu
// entries away, as the menus below test each one before adding an entry.
WvnSongListPorts &WvnSongListPorts::get()
{
    static WvnSongListPorts ports;
    return ports;
}

WvnPlaylistSongs::WvnPlaylistSongs(WvnSongListStore *controller, PlaylistEntity_c list, Options options, QObject *parent)
    : QObject(parent), m_ctl(controller), m_list(std::move(list)), m_opt(std::move(options))
{
    // Comes after the initialisers, so m_list and m_opt are already in place whenever the
    // controller calls back into the adapter.
    m_ctl->setAdapter(this);
    connect(m_ctl, &MyListBaseStore::changed, this, &WvnPlaylistSongs::changed);
}

WvnPlaylistSongs::~WvnPlaylistSongs() = default;

QList<MyListRole_c<SongEntity_c>> WvnPlaylistSongs::roles()
{
    using S = SongEntity_c;
    return {{"name", [](const S &s) { return QVariant(s.name); }},
        {"artist", [](const S &s) { return QVariant(s.artist); }},
        {"tag", [](const S &s) {
             const auto a = s.tryGetAudioSrc();
             return QVariant(WvnSongListRules::audioSrcTypeTag(a ? std::optional(a->info->type) : std::nullopt));
         }},
        {"linked", [](const S &s) { return QVariant(WvnSongListRules::hasHash(s)); }},
        // the locator's text; the view loads it through the image provider, off the
        // UI thread and at the size shown
        {"cover", [](const S &s) { return QVariant(WvnSongListRules::cover(s).toString()); }}};
}

std::unique_ptr<WvnSongListStore> WvnPlaylistSongs::makeController(QList<SongEntity_c> songs, MyListOptions_c options)
{
    return std::make_unique<WvnSongListStore>(roles(), std::move(songs), std::move(options));
}

// Replaces the songs in both copies and marks them as read. The controller's update is last
// because it takes the list by move, after its size has been read.
void WvnPlaylistSongs::setPlaylistSongs(QList<SongEntity_c> songs)
{
    m_list.song = songs;
    m_list.song_num = songs.size();
    m_list.songAvailable = true;
    m_ctl->update_list(std::move(songs));
}

bool WvnPlaylistSongs::showPlay() const
{
    return m_opt.sw.enable_btnPlay && !m_ctl->isEdit();
}

namespace {
// the signed-in user as the playlist store sees it
const IPlaylistUserPort *signedInUser()
{
    // Null stands for no store, no user port or nobody signed in; callers treat the three alike.
    // The pointer is borrowed, so ask again after a wait rather than keep it.
    const PlaylistStore *store = PlaylistStore::to();
    const IPlaylistUserPort *user = store ? store->ports.user : nullptr;
    return user && user->isSignedIn() ? user : nullptr;
}
} // namespace

void WvnPlaylistSongs::setReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    // Set before editExit and setAdapter, so that any hooks() call they cause already sees the new
    // state.
    m_readOnly = on;
    if (on && m_ctl->isEdit())
        m_ctl->editExit();
    m_ctl->setAdapter(this); // the controls read the hooks again
    emit changed();
}

// Read-only wins over ownership. Otherwise the rules decide from the list and the user, with -1 as
// the uid when nobody is signed in.
bool WvnPlaylistSongs::canModify() const
{
    if (m_readOnly)
        return false;
    const IPlaylistUserPort *user = signedInUser();
    return WvnSongListRules::canModify(m_list, user != nullptr, user ? user->uid() : -1);
}

MyListHooks_c WvnPlaylistSongs::hooks() const
{
    MyListHooks_c h;
    h.selected = true;
    h.onItemTap = true;
    h.onItemMenu = MyListCtrlBtnState_e::Show;
    // Enabled in two cases: no option was given, so onReflush reloads through the store, or the
    // given option is offered. An option that is present but not offered disables it.
    h.onReflush = !m_opt.onReflush || m_opt.onReflush->isOffered() ? MyListEventState_e::Enable
                                                                    : MyListEventState_e::Disable;
    h.onPositionTap = m_opt.onPositionTap.value_or(MyListCtrlBtnState_e::Show);
    h.onRemoveDoItemTip = true;
    // The defaults differ on purpose of use: saving has a built-in path in onEditSave and is
    // shown, while adding and removing do nothing without a callback and stay hidden.
    h.onEditSave = m_opt.onEditSave ? m_opt.onEditSave->state : MyListCtrlBtnState_e::Show;
    h.onAddTap = m_opt.onAddTap ? m_opt.onAddTap->state : MyListCtrlBtnState_e::Hide;
    h.onRemoveDo = m_opt.onRemoveDo ? m_opt.onRemoveDo->state : MyListCtrlBtnState_e::Hide;
    h.enableCheck = m_opt.sw.enableCheck;
    h.enableDrop = m_opt.sw.enableDrop;
    h.removeTipTitle = m_opt.removeTipTitle;
    h.positionBtnTitle = m_opt.positionBtnTitle;
    if (m_readOnly) {
        // A hidden button stays hidden and any other state becomes disabled, so read-only never
        // brings up a button that the options had left out.
        const auto off = [](MyListCtrlBtnState_e s) {
            return s == MyListCtrlBtnState_e::Hide ? s : MyListCtrlBtnState_e::Disable;
        };
        h.onAddTap = off(h.onAddTap);
        h.onRemoveDo = off(h.onRemoveDo);
        h.onEditOpen = off(h.onEditOpen);
        h.enableDrop = false;
    }
    return h;
}

bool WvnPlaylistSongs::selected(int index)
{
    if (index < 0 || index >= m_ctl->count())
        return false;
    const SongEntity_c &song = m_ctl->list()[index];
    // An option of its own replaces the default test. The default compares sids, so a song that
    // stands in the list twice is marked in both rows.
    if (m_opt.selected)
        return m_opt.selected(song, index);
    const PlaylistStore *store = PlaylistStore::to();
    return store && store->ssong() && store->ssong()->sid == song.sid;
}

void WvnPlaylistSongs::onItemTap(int index)
{
    // A given handler takes the tap in edit mode too; only the default, which plays the song, is
    // held back there.
    if (m_opt.onItemTap) {
        m_opt.onItemTap(index);
        return;
    }
    if (m_ctl->isEdit())
        return;
    detach(dropSongListResult(playAt(index, true)), "PlaylistSongs.play");
}

QCoro::Task<bool> WvnPlaylistSongs::playAt(int index, bool openWarp)
{
    PlaylistStore *store = PlaylistStore::to();
    if (!store || index < 0 || index >= m_ctl->count())
        co_return false;
    // Copied, because the controller's list may be replaced while the song is opening.
    const SongEntity_c song = m_ctl->list()[index];
    const auto alive = m_alive.watch();
    auto playing = store->play_ssong(playList(), song, true);
    const bool ok = co_await playing;
    // The adapter may be gone by now. That only cancels opening the music page; the result still
    // tells whether the song played.
    if (ok && alive && openWarp && opensMusicWarpAfterPlay())
        WvnSongListPorts::get().openUrl(QStringLiteral("route:/musicWarp"));
    co_return ok;
}

// Also tests that openUrl is set, which is what lets playAt call it without a check of its own.
bool WvnPlaylistSongs::opensMusicWarpAfterPlay()
{
    const SettingStore *settings = SettingStore::to();
    return settings && settings->autoIntoMusicWarp && WvnSongListPorts::get().openUrl;
}

QString WvnPlaylistSongs::onRemoveDoItemTip(int index)
{
    return index >= 0 && index < m_ctl->count() ? m_ctl->list()[index].name : QString();
}

// Builds the menu of one row. The rules choose the entries and their order, and each case adds the
// icon, text and action; a continue inside the switch moves to the next entry, so one whose port
// is unset is not shown. The actions run later, when the adapter may be gone or the rows changed,
// so they carry copies and a watch instead of references.
QCoro::Task<std::optional<MyListMenuAnswer_c>> WvnPlaylistSongs::onItemMenu(int index, QList<MyListMenuItem_c> entries)
{
    if (index < 0 || index >= m_ctl->count())
        co_return std::nullopt;
    const SongEntity_c song = m_ctl->list()[index];
    const WvnSongListPorts &ports = WvnSongListPorts::get();
    WvnSongMenuFacts_c facts;
    facts.canModify = canModify();
    facts.scriptPlugin = ports.scriptPlugin;
    // Two facts from one state: Show gives a working entry, Disable gives one that is listed but
    // greyed, and Hide or no option gives none.
    facts.hasEdit = m_opt.onItemEdit && m_opt.onItemEdit->state != MyListCtrlBtnState_e::Hide;
    facts.editEnabled = m_opt.onItemEdit && m_opt.onItemEdit->state == MyListCtrlBtnState_e::Show;
    facts.hasRemove = bool(m_opt.onItemRemoveDo);

    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> out;
    for (const WvnSongMenuEntry_c &e : WvnSongListRules::itemMenuEntries(m_opt.sw, facts, song)) {
        using E = WvnSongItemEntry_e;
        MyListMenuItem_c item;
        item.title = WvnSongListRules::entryTitle(e.entry, m_opt.removeTipTitle);
        item.enabled = e.enabled;
        item.arrow = true;
        switch (e.entry) {
        case E::BindLyric:
            if (!ports.pickLyric)
                continue;
            item.icon = QStringLiteral("lyric");
            item.depict = WvnSongListRules::lyricBindText(song.lyric);
            item.action = [this, alive, song] {
                if (alive)
                    detach(dropSongListResult(m_ctl->autoSave([this, song] { return bindLyric(song); })),
                        "PlaylistSongs.bindLyric");
            };
            break;
        case E::Script:
            if (!ports.showSongScript)
                continue;
            item.icon = QStringLiteral("work");
            item.depict = QString::number(song.script.list ? song.script.list->size() : 0);
            item.action = [this, alive, song] {
                if (alive)
                    detach(dropSongListResult(m_ctl->autoSave([this, song] { return editScript(song); })),
                        "PlaylistSongs.script");
            };
            break;
        case E::Play:
            item.icon = QStringLiteral("playMedia");
            item.arrow = false;
            // Keeps the sid rather than the song: the row is looked up again on the tap, and
            // playAt takes the song from there.
            item.action = [this, alive, index, sid = song.sid] {
                if (!alive)
                    return;
                // the list may have been read again while the menu was open: the song it named
                const auto now = m_ctl->findAgain(index, [sid](const SongEntity_c &s) { return s.sid == sid; });
                if (!now) {
                    MyPopup::showSWinToast(MyListBaseStore::changedTip());
                    return;
                }
                // False keeps the music page closed even when the setting would open it after a
                // tap on the row.
                detach(dropSongListResult(playAt(*now, false)), "PlaylistSongs.menuPlay");
            };
            break;
        case E::GotoBili: {
            if (!ports.openUrl)
                continue;
            item.picture = QStringLiteral("bili");
            item.depict = QStringLiteral("为这些优秀的作品送上点赞投币和收藏关注吧！");
            const QString id = song.tryGetAudioSrc() ? song.tryGetAudioSrc()->src : QString();
            item.action = [id] {
                // The id is passed as a parameter, not captured: the lambda object is destroyed at
                // the end of this statement, while parameters are copied into the coroutine's
                // frame and last through the question.
                detach([](QString id) -> QCoro::Task<> {
                    auto asking = MyListPrompts::get().alert(QStringLiteral("是否跳转到该B站视频?"), id);
                    if (co_await asking && WvnSongListPorts::get().openUrl)
                        WvnSongListPorts::get().openUrl(QStringLiteral("https://www.bilibili.com/video/") + id);
                }(id), "PlaylistSongs.gotoBili");
            };
            break;
        }
        case E::AddToOther:
            if (!ports.appendToOther)
                continue;
            item.icon = QStringLiteral("share");
            item.depict = QStringLiteral("将选择的歌曲批量添加到其他歌单");
            // The songs are worked out while the menu is being built, not on the tap, so this
            // action needs neither the adapter nor a watch.
            item.action = [songs = leaving({song})] {
                detach(dropSongListResult(WvnSongListPorts::get().appendToOther(songs)), "PlaylistSongs.addToOther");
            };
            break;
        case E::AddToPlaylist:
            if (!ports.appendToPlaylist)
                continue;
            item.icon = QStringLiteral("share");
            item.depict = QStringLiteral("将选择的歌曲批量添加到播放列表");
            item.action = [songs = leaving({song})] { WvnSongListPorts::get().appendToPlaylist(songs); };
            break;
        case E::Edit:
            item.icon = QStringLiteral("edit");
            if (e.enabled)
                item.action = [this, alive, song, index] {
                    if (!alive)
                        return;
                    auto edit = [this, song, index]() -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
                        // Both arms must give a Task<bool>. Without a callback it is a coroutine
                        // that answers false, so the edit ends as None and nothing is saved.
                        auto editing = m_opt.onItemEdit->callback ? (*m_opt.onItemEdit->callback)(song, index)
                                                                  : []() -> QCoro::Task<bool> { co_return false; }();
                        co_return (co_await editing) ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
                    };
                    detach(dropSongListResult(m_ctl->autoSave(edit)), "PlaylistSongs.edit");
                };
            break;
        case E::Info:
            if (!ports.showSongInfo)
                continue;
            item.icon = QStringLiteral("info");
            item.action = [song] { WvnSongListPorts::get().showSongInfo(song); };
            break;
        case E::Download:
            if (!ports.download)
                continue;
            item.icon = QStringLiteral("download");
            item.action = [song] { WvnSongListPorts::get().download({song}); };
            break;
        case E::Remove:
            item.icon = QStringLiteral("subtract");
            item.arrow = false;
            if (e.enabled)
                item.action = [this, alive, song, index] {
                    if (!alive)
                        return;
                    detach(dropSongListResult(m_ctl->autoSave([this, song, index] { return removeOne(song, index); })),
                        "PlaylistSongs.remove");
                };
            break;
        case E::ClearCache:
            item.icon = QStringLiteral("cube");
            item.arrow = false;
            item.depict = QStringLiteral("• 当该歌曲播放异常时，可删除其缓存，重新缓存播放以尝试解决\n• 这会清理歌曲缓存及其歌词缓存");
            item.action = [this, alive, song] {
                // The entry can be listed for a song without an audio source; the tap then does
                // nothing.
                if (alive && song.tryGetAudioSrc())
                    detach(clearCache(song), "PlaylistSongs.clearCache");
            };
            break;
        }
        out << item;
    }
    // The caller's own entries follow the built ones.
    out << entries;
    MyListMenuAnswer_c answer;
    answer.title = song.name;
    answer.entries = out;
    co_return answer;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnPlaylistSongs::editScript(SongEntity_c song)
{
    const auto alive = m_alive.watch();
    auto showing = WvnSongListPorts::get().showSongScript(song.script);
    const std::optional<ScriptEntity_c> tasks = co_await showing;
    // The order of the tests matters: changeSong uses the controller, so it may run only after the
    // watch has been checked. A closed dialog answers no tasks and leaves the song alone, while an
    // empty task list is still an answer and is stored.
    if (!tasks || !alive || !changeSong(song.sid, [&tasks](SongEntity_c &s) { s.script = *tasks; }))
        co_return MyListCtrlBehavior_e::None;
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnPlaylistSongs::bindLyric(SongEntity_c song)
{
    const auto alive = m_alive.watch();
    auto picking = WvnSongListPorts::get().pickLyric(song);
    const auto pick = co_await picking;
    if (!pick || !alive)
        co_return MyListCtrlBehavior_e::None;
    const auto binding = WvnSongListRules::pickedLyricBinding(pick->first, pick->second);
    // The song is found again by sid, since the list may have been reloaded while the picker was
    // open. A pick that gives no binding leaves the lyric as it was.
    const bool found = changeSong(song.sid, [&binding](SongEntity_c &s) {
        if (binding)
            s.lyric = *binding;
    });
    co_return found ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}

QList<SongEntity_c> WvnPlaylistSongs::leaving(QList<SongEntity_c> songs) const
{
    // The list itself decides what its songs look like outside it; it is told the signed-in uid,
    // or none, because the answer may depend on who is asking.
    const IPlaylistUserPort *user = signedInUser();
    return playList().songsLeaving(std::move(songs), user ? std::optional(user->uid()) : std::nullopt);
}

// Changes the first song with this sid and hands the whole list back to the controller. It works
// on a copy, so rows are never altered behind the controller's back. When the song is gone it
// shows a toast and returns false, and callers must then not save. m_list is not touched here; the
// default save copies the songs into it.
bool WvnPlaylistSongs::changeSong(qint64 sid, const std::function<void(SongEntity_c &)> &change)
{
    QList<SongEntity_c> songs = m_ctl->list();
    const auto it = std::find_if(songs.begin(), songs.end(), [sid](const SongEntity_c &s) { return s.sid == sid; });
    if (it == songs.end()) {
        MyPopup::showSWinToast(MyListBaseStore::changedTip());
        return false;
    }
    change(*it);
    m_ctl->update_list(songs, false);
    return true;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnPlaylistSongs::removeOne(SongEntity_c song, int index)
{
    const auto alive = m_alive.watch();
    auto asking = MyListPrompts::get().alert(m_opt.removeTipTitle.value_or(QStringLiteral("确认删除?")), song.name);
    if (!co_await asking || !alive || !m_opt.onItemRemoveDo)
        co_return MyListCtrlBehavior_e::None;
    // the list may have been read again while the question was open: the song asked about
    const auto now = m_ctl->findAgain(index, [sid = song.sid](const SongEntity_c &s) { return s.sid == sid; });
    if (!now) {
        MyPopup::showSWinToast(MyListBaseStore::changedTip());
        co_return MyListCtrlBehavior_e::None;
    }
    // The callback gets the row as it is now. For a song that stood in row 4 when the menu opened
    // and in row 6 after a reload, it receives 6. No member is read after this wait, so the watch
    // is not checked again.
    auto removing = m_opt.onItemRemoveDo(*m_ctl, song, *now);
    const bool changed = co_await removing;
    co_return changed ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}

QCoro::Task<> WvnPlaylistSongs::clearCache(SongEntity_c song)
{
    const auto audio = song.tryGetAudioSrc();
    if (!audio)
        co_return;
    MyAlertOptions o;
    o.contentStr = song.name;
    // nothing cached: the toast says so and the question stays open
    o.onConfirmAsync = [audio = *audio]() -> QCoro::Task<std::optional<QVariant>> {
        // The lyric goes first and stays deleted even if the audio turns out not to be cached.
        // Retrying from the open question therefore repeats a delete that has nothing left to do.
        auto deleting = LyricCacheEntityDB::deleteByAudioSrcKey(SongEntity_c::audioSrcToKey(audio));
        co_await deleting;
        const auto &clear = WvnSongListPorts::get().clearAudioCache;
        if (!clear)
            co_return QVariant(true);
        auto clearing = clear(audio);
        if (!co_await clearing)
            co_return std::nullopt;
        co_return QVariant(true);
    };
    auto asking = MySheets::showAlert(QStringLiteral("是否清除这首歌的缓存"), std::move(o));
    co_await asking;
}

// Returns the toasts to show; an empty list means nothing went wrong. Only sources of type
// LocalCache are deleted, so a song's own file on disk or a network source is left alone. With
// neither source cached, the answer is the single "not cached" text.
QStringList WvnPlaylistSongs::deleteCachedCopies(const std::optional<SongAudioSrc_c> &audio,
                                                 const std::optional<SongVideoSrc_c> &video)
{
    const bool audioCached = audio && audio->info && audio->info->type == MySrcType_e::LocalCache;
    const bool videoCached = video && video->info && video->info->type == MySrcType_e::LocalCache;
    if (!audioCached && !videoCached)
        return {notCachedTip()};
    QStringList toasts;
    // each copy is tried even when the other failed
    const auto remove = [&toasts](const QString &path, const QString &failed) {
        // A file that no longer exists counts as deleted. Only one that exists and cannot be
        // removed adds a toast.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            toasts << failed;
    };
    if (audioCached)
        remove(audio->src, QStringLiteral("音频缓存删除失败"));
    if (videoCached)
        remove(video->src, QStringLiteral("视频缓存删除失败"));
    return toasts;
}

QList<SongEntity_c> WvnPlaylistSongs::checkedSongs() const
{
    QList<SongEntity_c> out;
    // Ticks are row numbers and may outlive the rows they were made on, so those beyond the list
    // are skipped.
    for (int i : m_ctl->checkList())
        if (i >= 0 && i < m_ctl->count())
            out << m_ctl->list()[i];
    return out;
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnPlaylistSongs::onMenuTap(QList<MyListMenuItem_c> entries, bool)
{
    const WvnSongListPorts &ports = WvnSongListPorts::get();
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> out;
    // the ticked songs, or a toast and edit mode opened for ticking
    const auto withChecked = [this, alive](QString none, std::function<void(QList<SongEntity_c>)> act) {
        // Wraps an action that needs ticked songs. The watch is checked here, before act runs,
        // which is why the actions passed in may use this without a check of their own.
        return [this, alive, none, act] {
            if (!alive)
                return;
            // Edit mode opens before the ticks are read, so a user who has ticked nothing gets the
            // toast and can start ticking at once.
            m_ctl->ensureEditOpen();
            const QList<SongEntity_c> songs = checkedSongs();
            if (songs.isEmpty())
                MyPopup::showSWinToast(none);
            else
                act(songs);
        };
    };
    for (WvnSongMoreEntry_e e : WvnSongListRules::moreMenuEntries(m_opt.sw)) {
        // Sorting would rewrite the list's order, so a read-only list does not offer it.
        if (m_readOnly && e == WvnSongMoreEntry_e::Sort)
            continue;
        MyListMenuItem_c item;
        item.arrow = true;
        switch (e) {
        case WvnSongMoreEntry_e::Search:
            if (!ports.showSearch)
                continue;
            item.title = QStringLiteral("搜索");
            item.icon = QStringLiteral("search");
            item.action = [this, alive] {
                if (alive)
                    WvnSongListPorts::get().showSearch(playList(), this);
            };
            break;
        case WvnSongMoreEntry_e::AddToOther:
            if (!ports.appendToOther)
                continue;
            item.title = QStringLiteral("添加到其他歌单");
            item.icon = QStringLiteral("share");
            item.depict = QStringLiteral("将选择的歌曲批量添加到其他歌单");
            item.action = withChecked(QStringLiteral("请选择要添加的歌曲"), [this](QList<SongEntity_c> songs) {
                detach(dropSongListResult(WvnSongListPorts::get().appendToOther(leaving(std::move(songs)))),
                       "PlaylistSongs.addToOther");
            });
            break;
        case WvnSongMoreEntry_e::AddToPlaylist:
            if (!ports.appendToPlaylist)
                continue;
            item.title = QStringLiteral("添加到播放列表");
            item.icon = QStringLiteral("share");
            item.depict = QStringLiteral("将选择的歌曲批量添加到播放列表");
            item.action = withChecked(QStringLiteral("请选择要添加的歌曲"),
                [this](QList<SongEntity_c> songs) { WvnSongListPorts::get().appendToPlaylist(leaving(std::move(songs))); });
            break;
        case WvnSongMoreEntry_e::Sort:
            if (!ports.showSort)
                continue;
            item.title = QStringLiteral("排序");
            item.icon = QStringLiteral("sort");
            item.action = [this, alive] {
                if (!alive)
                    return;
                auto sort = [this]() -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
                    const auto alive = m_alive.watch();
                    auto asking = WvnSongListPorts::get().showSort(MySortOrder_e::Asc, WvnLocalFileSortType_e::Name);
                    const auto choice = co_await asking;
                    if (!choice || !alive)
                        co_return MyListCtrlBehavior_e::None;
                    // Read after the dialog has closed, so that a list reloaded meanwhile is the
                    // one sorted, not the rows from before the question.
                    QList<SongEntity_c> songs = m_ctl->list();
                    WvnSongSort::sortSongs(songs, choice->first, choice->second);
                    m_ctl->update_list(std::move(songs));
                    co_return MyListCtrlBehavior_e::SaveAndUpdate;
                };
                detach(dropSongListResult(m_ctl->autoSave(sort)), "PlaylistSongs.sort");
            };
            break;
        case WvnSongMoreEntry_e::Download:
            if (!ports.download)
                continue;
            item.title = QStringLiteral("下载");
            item.icon = QStringLiteral("download");
            item.depict = QStringLiteral("• 下载选中的网络歌曲");
            item.action = withChecked(QStringLiteral("请选择要下载的歌曲"), [](QList<SongEntity_c> songs) {
                // Ticked songs whose source type cannot be downloaded, or which have no source for
                // the rule to accept, are left out without a message.
                QList<SongEntity_c> ok;
                for (const SongEntity_c &s : songs) {
                    const auto a = s.tryGetAudioSrc();
                    if (SongEntity_c::canDonwloadSrc(a ? std::optional(a->info->type) : std::nullopt))
                        ok << s;
                }
                WvnSongListPorts::get().download(ok);
            });
            break;
        }
        out << item;
    }
    out << entries;
    co_return out;
}

// A given option replaces the store's reload entirely, and one that is not offered answers false.
// The default reads the songs of m_list through the store and puts them in both copies; it returns
// true only when they were put in place.
QCoro::Task<bool> WvnPlaylistSongs::onReflush()
{
    if (m_opt.onReflush) {
        if (!m_opt.onReflush->isOffered())
            co_return false;
        auto running = (*m_opt.onReflush->callback)();
        co_return co_await running;
    }
    PlaylistStore *store = PlaylistStore::to();
    if (!store)
        co_return false;
    const auto alive = m_alive.watch();
    auto loading = store->load_playList_song(m_list);
    auto songs = co_await loading;
    if (!songs || !alive)
        co_return false;
    // a reorder or ticks under way keep their rows
    if (m_ctl->isEdit())
        co_return false;
    setPlaylistSongs(std::move(*songs));
    co_return true;
}

// A given option replaces the default save and is the only one told isChange. The default copies
// the controller's songs into m_list, then chooses where to write: the local database for type
// 101, the service for a list whose uid is the signed-in user's, and nowhere for the rest.
QCoro::Task<bool> WvnPlaylistSongs::onEditSave(bool isChange)
{
    if (m_opt.onEditSave) {
        if (!m_opt.onEditSave->callback)
            co_return true; // shown without a callback: leaving edit mode saves nothing
        auto saving = (*m_opt.onEditSave->callback)(m_ctl->list(), isChange);
        co_return co_await saving;
    }
    // Brings m_list into step before the save, because the writes below send m_list and playButton
    // plays from it.
    m_list.song = m_ctl->list();
    m_list.song_num = m_list.song.size();
    PlaylistStore *store = PlaylistStore::to();
    if (!store)
        co_return false;
    if (m_list.type == 101) {
        auto saving = store->localDB_setSongs(m_list);
        co_return co_await saving;
    }
    const IPlaylistUserPort *user = signedInUser();
    if (user && user->uid() == m_list.uid) {
        auto posting = store->post_setSong(m_list);
        co_return co_await posting;
    }
    // A list that belongs to neither place has nothing to write: the change stays in memory and
    // still counts as saved, so edit mode can end normally.
    co_return true;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnPlaylistSongs::onAddTap()
{
    if (!m_opt.onAddTap || !m_opt.onAddTap->callback)
        co_return std::nullopt;
    auto adding = (*m_opt.onAddTap->callback)();
    co_return co_await adding;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnPlaylistSongs::onRemoveDo(QList<int> checks)
{
    // Without a callback there is no behaviour to report, which nullopt says; None would claim
    // that an action ran and changed nothing.
    if (!m_opt.onRemoveDo || !m_opt.onRemoveDo->callback)
        co_return std::nullopt;
    auto removing = (*m_opt.onRemoveDo->callback)(std::move(checks));
    co_return co_await removing;
}

void WvnPlaylistSongs::playTap()
{
    detach(dropSongListResult(playButton()), "PlaylistSongs.playButton");
}

// Plays from m_list, not from the rows shown, so a search that has narrowed the controller does
// not shorten the queue. A remembered place comes first and is resumed at its time; otherwise the
// first song is played, or a random one in Rand mode.
QCoro::Task<bool> WvnPlaylistSongs::playButton()
{
    PlaylistStore *store = PlaylistStore::to();
    if (!store || m_list.song.isEmpty())
        co_return false;
    if (const auto last = getScrollToLastIndex(m_list)) {
        const SongEntity_c song = std::get<0>(*last);
        auto playing = store->play_ssong(m_list, song, true, true);
        const bool ok = co_await playing;
        const qint64 seconds = std::get<2>(*last);
        // A place at second 0 needs no seek, as the song starts there anyway.
        if (ok && seconds > 0) {
            auto seeking = seekAfterStart(song.sid, seconds);
            co_await seeking;
        }
        co_return ok;
    }
    int index = 0;
    if (store->get_playModel() == WvnAudioSettings::MyPlayModel_e::Rand)
        index = MyRandom::get().nextInt(std::max<int>(1, int(m_list.song.size())));
    if (index >= m_list.song.size())
        co_return false;
    auto playing = store->play_ssong(m_list, m_list.song[index], true, true);
    co_return co_await playing;
}

QCoro::Task<> WvnPlaylistSongs::seekAfterStart(qint64 sid, qint64 seconds)
{
    co_await Clock::sleep(std::chrono::milliseconds(resumeSeekDelayMs));
    // Fetched after the sleep, since the store may have closed in the meantime; a pointer taken
    // before it could be stale.
    PlaylistStore *store = PlaylistStore::to();
    if (!store)
        co_return;
    // The user may have moved on to another song during the delay. Seeking would then throw that
    // song to a time that belongs to the first, so it is dropped with a toast.
    if (store->ssongSid() != sid) {
        MyPopup::showSWinToast(resumeDroppedTip());
        co_return;
    }
    if (!store->player)
        co_return;
    // Places are kept in seconds and the player takes milliseconds: 83 becomes 83000.
    auto seeking = store->player->setCurrent(seconds * 1000, true);
    co_await seeking;
}

void WvnPlaylistSongs::showSearch(const QList<SongEntity_c> &all, const QString &text)
{
    // Filters the full list on each call, not the rows left by the last search, so shortening the
    // text brings songs back. m_list stays whole.
    m_ctl->update_list(WvnSongListRules::searchSongs(all, text));
}

void WvnPlaylistSongs::defOnPosition(WvnSongListStore &controller)
{
    const PlaylistStore *store = PlaylistStore::to();
    if (!store || !store->ssong())
        return;
    // The sid is copied out, so the scroll test does not depend on the store's current song
    // staying the same.
    const qint64 sid = store->ssong()->sid;
    controller.scrollToFirstWhen([sid](const SongEntity_c &s, int) { return s.sid == sid; });
}

// Finds where the user left this list: the song, its row now and the second reached. Places are
// kept under the pid as text and name a sid, not a row, so they survive a reorder. With sid 42 and
// 75 seconds kept, a list of sids [7, 42, 9] gives song 42, row 1, 75. The answer is empty when
// the scroll setting is None, no place is kept or the song has left the list.
std::optional<std::tuple<SongEntity_c, int, qint64>> WvnPlaylistSongs::getScrollToLastIndex(const PlaylistEntity_c &list)
{
    const PlaylistStore *store = PlaylistStore::to();
    if (!store || store->get_songlistScrollType() == WvnPlaylist::SonglistAutoScrollType_e::None)
        return std::nullopt;
    const auto place = store->songlistScrollPostion.constFind(QString::number(list.pid));
    if (place == store->songlistScrollPostion.constEnd())
        return std::nullopt;
    for (int i = 0; i < list.song.size(); ++i)
        if (list.song[i].sid == place->sid)
            return std::tuple(list.song[i], i, place->current);
    return std::nullopt;
}

// Repaints the marked row when the playing song changes and, if asked, when the user does. The
// controller is the context of both connections, so Qt drops them when it is destroyed. Call it
// once per controller and after the stores are registered: a store absent now is not connected
// later, and a second call would double the notices.
void WvnPlaylistSongs::initControllerWorker(MyListBaseStore &controller, bool connectUser)
{
    MyListBaseStore *c = &controller;
    if (PlaylistStore *store = PlaylistStore::to())
        QObject::connect(store, &PlaylistStore::ssongChanged, c, [c] { c->selectedChanged(); });
    if (connectUser)
        if (UserStore *user = UserStore::to())
            QObject::connect(user, &UserStore::userChanged, c, [c] { c->selectedChanged(); });
}
