/*
 * Ties a list catalogue, a play queue and a play URL resolver together behind one object, and
 * keeps their lasting state as settings rows. Start-up runs in a fixed order: the base store, the
 * lists, the settings rows, the last queue, then finishLoad. While the program runs, the queue
 * hands its list and song back through keepQueueList and keepQueueSong, and those rows are what
 * the next start restores from. Coroutines that touch members after a wait take a watch on m_alive
 * beforehand and test it afterwards, because the store may be gone by then. Work that no caller
 * waits for goes to detach under a name.
 */
#include "store/playlists/playlist_store.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "entity/record_json.h"
#include "manager/audio_player.h"
#include "manager/media_coder.h"
#include "quillon/store/store_setting_impl.h"
#include "quillon/util/files.h"
#include "quillon/util/settings_rows.h"
#include "store/playlists/playlist_src_url.h"
#include "store/shell/global_store.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/logger.h"

#include <QFileInfo>
#include <QUrl>

// The store object: its settings, the start-up restore, the files handed to the
// program, the ports it serves and the remembered places. The queue's moves are
// PlayQueue's.

template class MyStoreSetting<MyPlayModel_e>;
template class MyStoreSetting<MyAudioQuality_e>;
template class MyStoreSetting<MyAbilityState_e>;
template class MyStoreSetting<SonglistAutoScrollType_e>;

namespace {
// Set in onInit and cleared in onClose or the destructor, so it is null outside that span.
PlaylistStore *g_playlistStore = nullptr;
} // namespace

// The resolver holds ports by reference, so ports filled in after construction are seen and ports
// must outlive it. The catalogue and the queue call back into this object through their host
// interfaces.
PlaylistStore::PlaylistStore(QObject *parent)
    : MyStore(parent)
    , m_catalogue(std::make_unique<PlaylistCatalogue>(ports, static_cast<IPlaylistCatalogueHost &>(*this)))
    , m_queue(std::make_unique<PlayQueue>(player, ports, static_cast<IPlayQueueHost &>(*this)))
    , m_urls(std::make_unique<PlayUrlResolver>(ports))
{
    // stored values reach the fields through the setters, which keep their rules
    useAudioQuality.loadWith([this](const MyAudioQuality_e &q) { setUseAudioQuality(q); });
    switchNextWhenPlayFaild_.loadWith([this](const MyAbilityState_e &s) { setSwitchNextWhenPlayFaild(s); });
    doAutoScanLocalSongsWhenStartApp.loadWith([this](const bool &on) {
        if (!on)
            return;
        setDoAutoScanLocalSongsWhenStartApp(true);
        // The scan waits for the delay, and the library port is looked up only when the timer
        // fires, not when the setting is loaded.
        m_autoScanTimer.start(autoScanDelayMs, [this] {
            if (!ports.library)
                return;
            // The lambda captures nothing and takes the port as a parameter: parameters are copied
            // into the coroutine's frame, while captures would die with the lambda object before
            // the scan resumes.
            detach(
                [](IPlaylistLibraryPort *library) -> QCoro::Task<> {
                    // A failed scan ends here as a log entry and does not travel on into detach.
                    try {
                        auto scan = library->autoScanAtStart();
                        co_await scan;
                    } catch (const std::exception &e) {
                        mylog().severe(MyLogItem(QStringLiteral("启动自动扫描本地歌曲出错"), {QString::fromUtf8(e.what())}));
                    }
                }(ports.library),
                "PlaylistStore.autoScanAtStart");
        });
    });
}

PlaylistStore::~PlaylistStore()
{
    // Clears the pointer only if it still names this object, so a store registered later stays
    // reachable.
    if (g_playlistStore == this)
        g_playlistStore = nullptr;
}

PlaylistStore *PlaylistStore::to()
{
    return g_playlistStore;
}

QCoro::Task<PlaylistStore::Resolved> PlaylistStore::mediaSrcToUrl(SongAudioSrc_c source)
{
    return m_urls->mediaSrcToUrl(std::move(source));
}

const MyLogger &PlaylistStore::mylog()
{
    return EntityLog::playlistStore();
}

void PlaylistStore::writeRow(qint64 key, std::optional<QString> value)
{
    // The write is not awaited: the caller goes on before the row is stored. With no rows port the
    // value is dropped silently.
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get())
        detach(rows->setRow(key, std::move(value)), "PlaylistStore.writeRow");
}

// ---------------------------------------------------------------- lifecycle

void PlaylistStore::onInit()
{
    g_playlistStore = this;
}

void PlaylistStore::onClose()
{
    // A timer that has not fired yet must not start a scan after closing. A scan already under way
    // holds only the library port and is not stopped by this.
    m_autoScanTimer.cancel();
    if (g_playlistStore == this)
        g_playlistStore = nullptr;
}

QCoro::Task<> PlaylistStore::initDo()
{
    co_await MyStore::initDo();
    const AliveToken::Watch alive = m_alive.watch();
    auto lists = localDB_getList();
    co_await lists;
    auto read = readSettings({WvnSettingKey::PlaylistCurrentList, WvnSettingKey::PlayCurrentSong,
                              WvnSettingKey::PlaylistScrollPlaces});
    const MySettingRows rows = co_await read;
    // Throws instead of returning, so whoever awaits the start-up does not take it for finished
    // and finishLoad is not reached on a dead object.
    if (!alive)
        throw WvnObjectGone();
    // the settings first: random play decides whether the restored queue is shuffled
    applySettings(rows);
    // A missing row or text that cannot be parsed leaves the places as they are.
    if (const auto text = rows.text(WvnSettingKey::PlaylistScrollPlaces)) {
        if (auto places = SonglistScrollPlaces::fromText(*text))
            songlistScrollPostion = std::move(*places);
    }
    // When the program was started with a song intent, the last queue is left alone so that it
    // does not compete with that song.
    m_hasInitIntent = GlobalStore::initSongIntent();
    if (!m_hasInitIntent) {
        auto restore = restoreLastQueue(rows.text(WvnSettingKey::PlaylistCurrentList),
                                        rows.text(WvnSettingKey::PlayCurrentSong));
        co_await restore;
        if (!alive)
            throw WvnObjectGone();
    }
    mylog().config(MyLogItem(QStringLiteral("PlaylistStore.initDo"),
                             {QStringLiteral("playModel: %1").arg(MyAudioSettingEnums::toCode(playModel.value())),
                              QStringLiteral("pid: %1").arg(slist().pid),
                              QStringLiteral("initIntent: %1").arg(m_hasInitIntent)}));
    finishLoad();
}

QCoro::Task<> PlaylistStore::restoreLastQueue(std::optional<QString> listText, std::optional<QString> songText)
{
    // The list row is the minimum for a restore; without it, or with a negative pid in it, the
    // queue stays untouched.
    if (!listText)
        co_return;
    PlaylistEntity_c list = PlaylistEntity_c::fromJsonStr(*listText);
    if (list.pid < 0)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    auto loading = load_playList_song(list, false);
    std::optional<QList<SongEntity_c>> songs = co_await loading;
    if (!songs || songs->isEmpty()) {
        // the songs of the last queue, kept whatever list it was (a local list
        // whose songs row is gone reads as empty)
        auto reading = m_catalogue->localSongsRow(PlaylistEntity_c::pidLastQueueRow);
        songs = co_await reading;
    }
    if (!alive)
        co_return;
    if (songs)
        list.setSongs(*songs);
    // Without a song row nothing is set, even if the songs were loaded. A song row that yields a
    // negative sid is treated differently below: the list is still shown, just without a current
    // song.
    if (!list.songAvailable || !songText)
        co_return;
    const SongEntity_c song = SongEntity_c::fromJsonStr(*songText);
    if (song.sid < 0) {
        set_slist(list, true);
        co_return;
    }
    // While this is set, queueSongOpened records no place. Otherwise opening the restored song
    // would overwrite the list's remembered seconds with 0.
    m_restoring = true;
    // the restored song shows without the engine, which starts when it is played
    if (player)
        player->setOpenWithoutEngine(true);
    auto setting = set_ssong(list, song, true);
    co_await setting;
    // Both flags are members or reached through one, so they are reset only if the store outlived
    // the wait.
    if (alive) {
        m_restoring = false;
        if (player)
            player->setOpenWithoutEngine(false);
    }
}

// ---------------------------------------------------------------- setters

void PlaylistStore::setPlayModel(MyPlayModel_e model)
{
    // The new value is in place before the listeners are told, and saving follows without being
    // waited for.
    playModel.assign(model);
    update({QStringLiteral("PlayModel")});
    detach(playModel.save(), "PlaylistStore.setPlayModel");
}

void PlaylistStore::changePlayModel()
{
    // Order → Rand → Only → Order
    switch (playModel.value()) {
    case MyPlayModel_e::Order:
        setPlayModel(MyPlayModel_e::Rand);
        break;
    case MyPlayModel_e::Rand:
        setPlayModel(MyPlayModel_e::Only);
        break;
    case MyPlayModel_e::Only:
        setPlayModel(MyPlayModel_e::Order);
        break;
    }
}

void PlaylistStore::setUseAudioQuality(MyAudioQuality_e quality)
{
    // Undefined is ignored, so the quality in use stays as it was.
    if (quality == MyAudioQuality_e::Undefined)
        return;
    useAudioQuality.set(quality);
}

void PlaylistStore::setIsReallyRand(std::optional<bool> value)
{
    // No argument means toggle: if the value is true now, an empty optional makes it false. The
    // two setters below with an optional argument work the same way.
    isReallyRand.set(value.value_or(!isReallyRand));
}

void PlaylistStore::setSwitchNextWhenPlayFaild(MyAbilityState_e value)
{
    // Enable is never kept as such: it becomes Auto, also when it comes from a stored row, while
    // other states pass unchanged.
    switchNextWhenPlayFaild_.set(value == MyAbilityState_e::Enable ? MyAbilityState_e::Auto : value);
}

void PlaylistStore::setDoScrollToSSong(std::optional<bool> value)
{
    doScrollToSSong.set(value.value_or(!doScrollToSSong));
}

void PlaylistStore::setDoRestartOnPrev(std::optional<bool> value)
{
    doRestartOnPrev.set(value.value_or(!doRestartOnPrev));
}

void PlaylistStore::setDoAutoScanLocalSongsWhenStartApp(bool value)
{
    doAutoScanLocalSongsWhenStartApp.set(value);
}

void PlaylistStore::setSonglistScrollType(SonglistAutoScrollType_e type)
{
    songlistScrollType.set(type);
}

void PlaylistStore::chooseSonglistScrollType(SonglistAutoScrollType_e type)
{
    // Unlike setSonglistScrollType alone, this also forgets the remembered places of all lists, in
    // memory and in the row.
    setSonglistScrollType(type);
    songlistScrollPostion.clear();
    saveSonglistScrollPostion();
}

// ---------------------------------------------------------------- files handed to the program

std::optional<QString> PlaylistStore::shareListPath(const QString &input)
{
    QString path = input;
    if (input.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(input);
        path = url.isValid() && url.isLocalFile() ? url.toLocalFile() : QString();
    }
    const QFileInfo info(path);
    // Logs the text as it was handed in, not the converted path.
    const auto refuse = [&input](const QString &why) -> std::optional<QString> {
        mylog().warning(MyLogItem(QStringLiteral("playShareList"), {why, input}));
        return std::nullopt;
    };
    if (path.isEmpty() || !info.isAbsolute())
        return refuse(QStringLiteral("not an absolute path or file URL"));
    // a named pipe or a device would hang the probe; only regular files are read
    if (!info.isFile() || !info.isReadable())
        return refuse(QStringLiteral("not a readable regular file"));
    // the system's files look regular but are views of processes and devices (/proc/self/mem)
    if (MyFiles::isSystemPath(info.canonicalFilePath()))
        return refuse(QStringLiteral("a file of the system"));
    // The canonical form, with symbolic links resolved, serves only the check above; the caller
    // gets the path as given, made absolute.
    return info.absoluteFilePath();
}

void PlaylistStore::playShareList(QStringList paths)
{
    if (paths.isEmpty())
        return;
    detach(playShareListAsync(std::move(paths)), "PlaylistStore.playShareList");
}

QCoro::Task<bool> PlaylistStore::playShareListAsync(QStringList paths)
{
    const AliveToken::Watch alive = m_alive.watch();
    // Each call takes a new ticket, which outdates the earlier ones: of two overlapping calls, the
    // older gives up with false after its next wait.
    const Generation::Ticket ticket = m_shareLists.next();
    QStringList files;
    for (const QString &p : paths) {
        const std::optional<QString> file = shareListPath(p);
        // One refused path does not end the call; the remaining ones are still tried.
        if (!file)
            continue;
        if (ports.library) {
            auto allowing = ports.library->isAllow(*file);
            const bool allowed = co_await allowing;
            // The order matters: m_shareLists is a member and may be read only once alive has been
            // confirmed.
            if (!alive || !m_shareLists.isCurrent(ticket))
                co_return false;
            if (!allowed) {
                mylog().info(MyLogItem(QStringLiteral("playShareList"), {QStringLiteral("not allowed"), *file}));
                continue;
            }
        }
        files << *file;
    }
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::pidTemp;
    list.state = 200;
    list.access = 200;
    list.type = 101;
    list.songAvailable = true;
    if (!files.isEmpty()) {
        auto probing = WvnMediaCoder_c::to().loadLocalSongInfos(files, false);
        const QList<std::optional<SongEntity_c>> songs = co_await probing;
        if (!alive || !m_shareLists.isCurrent(ticket))
            co_return false;
        // The results are matched to files by index, which is how the log names the file that gave
        // no song. A song without audio is left out as well.
        for (qsizetype i = 0; i < songs.size(); ++i) {
            if (songs.at(i) && !songs.at(i)->audio.isEmpty())
                list.addSong(*songs.at(i));
            else
                mylog().info(MyLogItem(QStringLiteral("playShareList"), {QStringLiteral("no song"), files.value(i)}));
        }
    }
    // With nothing to play, the current queue is not replaced.
    if (list.song.isEmpty())
        co_return false;
    mylog().info(MyLogItem(QStringLiteral("playShareList"), {QStringLiteral("songs: %1").arg(list.song.size())}));
    // Copied before the list is moved away in the call below.
    const SongEntity_c first = list.song.first();
    detach(play_ssong(std::move(list), first, false), "PlaylistStore.play_ssong");
    // True means that playing was requested, not that it has begun.
    co_return true;
}

// ---------------------------------------------------------------- the player's port and the queue's asks

std::optional<PlaylistEntity_c> PlaylistStore::currentPlaylist() const
{
    // A negative pid stands for no list, which the caller sees as an empty optional.
    if (slist().pid < 0)
        return std::nullopt;
    return slist();
}

void PlaylistStore::keepQueueList(const PlaylistEntity_c &list)
{
    // Only the list's own data goes into this row; restoreLastQueue loads the songs separately.
    writeRow(WvnSettingKey::PlaylistCurrentList, list.toJsonStr_noSong());
}

void PlaylistStore::keepQueueSong(const SongEntity_c &song)
{
    writeRow(WvnSettingKey::PlayCurrentSong, song.toJsonStr());
}

void PlaylistStore::queueSongOpened()
{
    if (!m_restoring)
        recordScrollPlace();
}

// ---------------------------------------------------------------- places in the lists

bool PlaylistStore::isScrollPlaceList(const PlaylistEntity_c &list) const
{
    // Places are kept for local lists, up to and including pid 299, and for the signed-in user's
    // own network lists. The uid is asked for only after the sign-in check.
    if (list.pid >= PlaylistEntity_c::pidLocalFirst && list.pid <= 299 && list.type == 101)
        return true;
    return ports.user && ports.user->isSignedIn() && list.isNetMine(ports.user->uid());
}

void PlaylistStore::saveSonglistScrollPostion()
{
    // An empty map is written as no value, not as the text of an empty map.
    writeRow(WvnSettingKey::PlaylistScrollPlaces,
             songlistScrollPostion.isEmpty() ? std::nullopt
                                             : std::optional<QString>(SonglistScrollPlaces::toText(songlistScrollPostion)));
}

void PlaylistStore::songlistScrollPostion_addTime(qint64 seconds)
{
    const auto song = ssong();
    if (songlistScrollType != SonglistAutoScrollType_e::Songsid || !song || !isScrollPlaceList(slist()))
        return;
    // One place per list, keyed by the pid as text: song 42 at 30 seconds in list 299 is stored as
    // "299" → {42, 30} and replaces that list's former place.
    songlistScrollPostion.insert(QString::number(slist().pid), SonglistItemScrollPostion_c{song->sid, seconds});
    saveSonglistScrollPostion();
}

void PlaylistStore::recordScrollPlace()
{
    // A newly opened song counts from its beginning, hence 0 seconds.
    songlistScrollPostion_addTime(0);
}

// ---------------------------------------------------------------- the user's lists

void PlaylistStore::refreshQueueStar()
{
    // The star shown on the queue's list is a copy, so it has to be taken from the catalogue again
    // after the starred lists change.
    m_queue->setSlistStar(m_catalogue->isStarPlaylist(slist().pid));
}

QCoro::Task<> PlaylistStore::signIn_todo(bool atStartUp)
{
    auto signingIn = m_catalogue->signIn(atStartUp);
    co_await signingIn;
}

QCoro::Task<> PlaylistStore::signOut_todo()
{
    m_catalogue->signOut();
    // The marks on the playing list belong to the account that has just signed out.
    m_queue->clearSlistMarks();
    co_return;
}

// ---------------------------------------------------------------- the lyric binding in the playing list

QCoro::Task<bool> PlaylistStore::setSongLyricInCurrentList(SongEntity_c song, SongLyricSrc_c binding)
{
    const AliveToken::Watch alive = m_alive.watch();
    // A copy, because the queue may move to another list during the waits below.
    PlaylistEntity_c list = slist();
    if (list.pid < 0 || !isScrollPlaceList(list))
        co_return false;
    const QString key = PlayQueue::audioKey(song);
    // Both the sid and the audio key must match.
    const auto same = [&song, &key](const SongEntity_c &s) { return s.sid == song.sid && PlayQueue::audioKey(s) == key; };
    // the queue may be shuffled: the list is saved in its own order, read again
    const bool local = list.type == 101;
    // A local list is read from the cache only and a network list from the network only, so that
    // what is saved back comes from the list's own source.
    auto loading = m_catalogue->load_playList_song(list, false, local ? MyLoadPlain_e::OnlyCache : MyLoadPlain_e::OnlyNet);
    std::optional<QList<SongEntity_c>> songs = co_await loading;
    if (!alive || !songs)
        co_return false;
    bool found = false;
    // There is no early exit: a song that stands in the list twice gets the binding in both
    // places.
    for (SongEntity_c &s : *songs) {
        if (same(s)) {
            s.lyric = SongAppendLyricInfo_c::copySrcItem(binding);
            found = true;
        }
    }
    if (!found)
        co_return false;
    list.song = std::move(*songs);
    // Kept equal to the number of songs just put in, since the whole list is saved.
    list.song_num = list.song.size();
    auto saving = local ? m_catalogue->localDB_setSongs(list) : m_catalogue->post_setSong(list);
    const bool saved = co_await saving;
    // If saving fails, the queue is not touched either, so it does not show a binding that was not
    // stored.
    if (!alive || !saved)
        co_return false;
    // the queue's copy follows while it is still that list
    m_queue->bindSongLyric(list.pid, song, binding);
    co_return true;
}
