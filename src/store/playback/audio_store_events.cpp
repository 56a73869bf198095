#include "store/playback/audio_store.h"

#include "entity/record_json.h"

#include "quillon/manager/popup.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_redact.h"

// The store's policy at the player's turns: errors, completion, the start of playing,
// pauses and opened sources.

namespace {

const QString kPlayFailed = QStringLiteral("歌曲播放失败");

} // namespace

QString AudioStore::openFailureText(const QString &song, const QString &why)
{
    return QStringLiteral("无法播放『") + song + QStringLiteral("』：") + why;
}

QCoro::Task<IPlayerAudioStorePort::ErrorAnswer> AudioStore::onPlayerError(bool engineError)
{
    ++errorCount;
    IPlayerPlaylistPort *playlist = player->ports().playlist;
    const auto song = playlist ? playlist->currentSong() : nullptr;
    if (song)
        playlist->songSrcAvailableShiftItemNum(*song, 0, 1);
    // a song that could not be opened at all is named, with the reason
    const bool told = !engineError && player->openFailure() && song;
    if (told)
        MyPopup::showSWinToast(openFailureText(song->name, *player->openFailure()));
    if (playlist && playlist->switchNextWhenPlayFaild() == MyAbilityState_e::Disable) {
        if (!told)
            MyPopup::showSWinToast(kPlayFailed);
        co_return std::pair{true, false};
    }
    const qint64 duration = player->duration();
    const qint64 position = player->current();
    if (engineError && duration / 1000 > 0) {
        if ((duration - position) / 1000 < 3)
            co_return std::pair{false, true}; // the song ends as if it had played out
        if (errorCount < 3 && player->cacheLength() > 0) {
            auto resuming = player->resume(false);
            co_await resuming;
            co_return std::pair{false, false};
        }
    }
    if (errorCount > 8) {
        const auto tried = player->audioSrc();
        const QString path = player->playingAudioSrc() ? player->playingAudioSrc()->src : QString();
        EntityLog::audioStore().warning(MyLogItem(QStringLiteral("停止播放"),
                                   {QString::number(duration), QString::number(position),
                                    QStringLiteral("errorCount: ") + QString::number(errorCount),
                                    tried ? LogRedact::apply(tried->toString()) : QStringLiteral("null"),
                                    LogRedact::apply(path)}));
        MyPopup::showSWinToast(kPlayFailed);
        co_return std::pair{true, false};
    }
    if (playlist)
        playlist->notifyMustToNextSong(true);
    co_return std::pair{engineError, false};
}

void AudioStore::onPlayerComplete()
{
    if (IPlayerPlaylistPort *playlist = player->ports().playlist) {
        if (const auto song = playlist->currentSong())
            playlist->songSrcAvailableShiftItemNum(*song, 1, 0);
        if (auto list = playlist->currentPlaylist()) {
            const auto tried = player->audioSrc();
            // its answer is not used
            detach(playlist->post_playlist_addListen(*list, tried ? tried->toString() : QString()),
                   "AudioStore.post_playlist_addListen");
        }
    }
    if (onSongCompleted)
        onSongCompleted();
}

void AudioStore::onPlayerPlaying()
{
    if (barrage)
        barrage->outData(BarrageMsg_c{BarrageMsg_c::cmdPlaying, Json(true)}, true);
    // the count of errors goes back to 0 once this start of playing moves the position on:
    // a resume after a passing error reports playing too, and must not forget the error
    m_playingFrom = player->current();
    firstPlayDo();
}

void AudioStore::onPlayerProgress()
{
    if (!m_playingFrom || player->state() != WvnAudioState_e::Play || player->current() <= *m_playingFrom)
        return;
    m_playingFrom.reset();
    errorCount = 0;
}

void AudioStore::onPlayerPause()
{
    if (barrage)
        barrage->outData(BarrageMsg_c{BarrageMsg_c::cmdPlaying, Json(false)}, true);
}

void AudioStore::onPlayerResolved()
{
    // a new song's source is ready: its cover may be drawn from it once
    iconLoadTried = false;
    if (barrage)
        barrage->sendDesktopAppendInfo();
}
