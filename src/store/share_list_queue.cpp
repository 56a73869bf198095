/*
 * Plays a temporary list made from local files. playShareList starts load, which filters the
 * paths, probes them for song data and replaces the list, then hands over to playAt to open and
 * start a song; next and previous also go through playAt. Loads and starts each have their own
 * ticket counter, so an overtaken one gives up after its wait instead of overwriting the newer.
 */
#include "store/share_list_queue.h"

#include "manager/audio_player.h"
#include "manager/media_coder.h"
#include "quillon/manager/popup.h"

#include <QFileInfo>

namespace {
const MyLogger &queueLog()
{
    static const MyLogger log(QStringLiteral("PlaylistStore"));
    return log;
}
} // namespace

WvnShareListQueue_c::WvnShareListQueue_c(WvnAudioPlayer_c *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
}

void WvnShareListQueue_c::playShareList(QStringList paths)
{
    if (paths.isEmpty())
        return;
    detach(load(std::move(paths)), "playShareList");
}

QCoro::Task<bool> WvnShareListQueue_c::load(QStringList paths)
{
    const auto alive = m_alive.watch();
    // If a second load begins while this one is probing, this ticket is outdated and the load
    // returns false without touching m_list.
    const Generation::Ticket ticket = m_loads.next();
    QStringList files;
    for (const QString &p : paths) {
        const QFileInfo info(p);
        // Folders, missing files and unreadable ones are logged and left out; the rest still play.
        if (info.isFile() && info.isReadable())
            files << info.absoluteFilePath();
        else
            queueLog().warning(MyLogItem(QStringLiteral("playShareList"), {QStringLiteral("not a readable file"), p}));
    }
    QList<SongEntity_c> songs;
    if (!files.isEmpty()) {
        auto probe = WvnMediaCoder_c::to().loadLocalSongInfos(files, false);
        const QList<std::optional<SongEntity_c>> infos = co_await probe;
        // alive comes first because m_loads belongs to this object and may be gone with it.
        if (!alive || !m_loads.isCurrent(ticket))
            co_return false;
        // Results are matched to files by position, so the probe must answer in the order of
        // files.
        for (qsizetype i = 0; i < infos.size(); ++i) {
            if (infos.at(i) && !infos.at(i)->audio.isEmpty())
                songs << *infos.at(i);
            else
                queueLog().warning(MyLogItem(QStringLiteral("playShareList"), {QStringLiteral("no audio"), files.at(i)}));
        }
    }
    // Reached when no path was readable or no file had audio. The list already playing stays as it
    // is.
    if (songs.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("没有可以播放的文件"));
        co_return false;
    }
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::pidTemp;
    list.type = 101;
    list.name = QStringLiteral("临时列表");
    list.setSongs(songs);
    m_list = list;
    m_initIntent = true;
    queueLog().info(MyLogItem(QStringLiteral("playShareList"),
        {QStringLiteral("pid: %1, songs: %2").arg(list.pid).arg(songs.size())}));
    co_return co_await playAt(0);
}

QCoro::Task<bool> WvnShareListQueue_c::playAt(int index)
{
    if (!m_list || index < 0 || index >= m_list->song.size())
        co_return false;
    const auto alive = m_alive.watch();
    const Generation::Ticket ticket = m_starts.next();
    // Moved before the opening finishes, so a next click during it counts on from this song. It
    // stays moved if the opening fails.
    m_index = index;
    // The song is copied out of the list, and the local pointer below keeps it alive through the
    // wait even if a newer start replaces m_song.
    m_song = std::make_shared<const SongEntity_c>(m_list->song.at(index));
    const auto song = m_song;
    const QString path = song->audio.isEmpty() ? QString() : song->audio.first().src;
    queueLog().info(MyLogItem(QStringLiteral("play"), {QStringLiteral("pid: %1, index: %2").arg(m_list->pid).arg(index), path}));
    auto opening = m_player->resetSource(song->sid, song->audio, {}, song->artist, std::nullopt, song->name,
                                         MyAudioQuality_e::HQ);
    const bool opened = co_await opening;
    // a newer start owns the player now
    if (!alive || !m_starts.isCurrent(ticket))
        co_return false;
    // songStarted is emitted only for a source that opened and is still the newest start.
    if (opened) {
        m_player->doPlay();
        emit songStarted(path);
    }
    co_return opened;
}

std::optional<qint64> WvnShareListQueue_c::currentSongSid() const
{
    return m_song ? std::optional<qint64>(m_song->sid) : std::nullopt;
}

QCoro::Task<WvnShareListQueue_c::Resolved> WvnShareListQueue_c::mediaSrcToUrl(SongAudioSrc_c source)
{
    // the list holds local files only: nothing to resolve
    const bool local = source.info && source.info->type == MySrcType_e::Local;
    co_return Resolved{std::nullopt, local};
}

QCoro::Task<bool> WvnShareListQueue_c::post_playlist_addListen(PlaylistEntity_c, QString)
{
    co_return false; // the temporary list is not the service's
}

void WvnShareListQueue_c::notifyMustToNextSong(bool)
{
    if (!m_list || m_list->song.isEmpty())
        return;
    // Wraps at the end: with 3 songs, index 2 leads to 0. A single song starts over.
    detach(playAt((m_index + 1) % int(m_list->song.size())), "WvnShareListQueue_c.next");
}

void WvnShareListQueue_c::prev_click()
{
    if (!m_list || m_list->song.isEmpty())
        return;
    const int n = int(m_list->song.size());
    // Adding n keeps the left side from going negative: from index 0 of 3, (0 - 1 + 3) % 3 is 2,
    // whereas -1 % 3 is -1 in C++ and playAt would refuse it.
    detach(playAt((m_index - 1 + n) % n), "WvnShareListQueue_c.prev_click");
}

void WvnShareListQueue_c::next_click()
{
    notifyMustToNextSong(true);
}
