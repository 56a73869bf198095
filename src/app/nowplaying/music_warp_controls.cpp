/*
 * Serves the control bar from two stores: getters read the playlist store and the audio player on
 * demand, and the constructor forwards store signals so that bound views read them again. Commands
 * go the other way, as detached coroutines or direct store calls, and their effect comes back
 * through those signals. The stores are held weakly, so getters fall back to a default and
 * commands do nothing once a store is gone. The favourite toggle alone keeps state here, a busy
 * flag.
 */
#include "app/nowplaying/music_warp_controls.h"

#include "manager/audio_player.h"
#include "quillon/util/async.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"

MusicWarpControls::MusicWarpControls(AudioStore *audio, PlaylistStore *playlist, QObject *parent)
    : QObject(parent)
    , m_audio(audio)
    , m_playlist(playlist)
{
    if (playlist) {
        connect(playlist, &PlaylistStore::ssongChanged, this, &MusicWarpControls::songChanged);
        connect(playlist, &PlaylistStore::slistChanged, this, &MusicWarpControls::songChanged);
        connect(playlist, &PlaylistStore::playModelChanged, this, &MusicWarpControls::playModelChanged);
        connect(playlist, &MyStore::changed, this, &MusicWarpControls::songChanged); // favourites
    }
    // Connected once, here: the player has to exist before this object is built for playingChanged
    // to be emitted.
    if (audio && audio->player)
        connect(audio->player, &WvnAudioPlayer_c::stateChanged, this, &MusicWarpControls::playingChanged);
}

QObject *MusicWarpControls::player() const
{
    const AudioStore *a = m_audio;
    return a ? a->player : nullptr;
}

QString MusicWarpControls::songName() const
{
    const PlaylistStore *p = m_playlist;
    // A missing store and a song with an empty name both end in the placeholder below.
    const QString name = p ? p->ssongName() : QString();
    return name.isEmpty() ? QStringLiteral("音乐") : name;
}

QString MusicWarpControls::songArtist() const
{
    const PlaylistStore *p = m_playlist;
    const QString artist = p ? p->ssongArtist() : QString();
    return artist.isEmpty() ? QStringLiteral("群星") : artist;
}

bool MusicWarpControls::isPlaying() const
{
    const AudioStore *a = m_audio;
    return a && a->player && a->player->state() == WvnAudioState_e::Play;
}

bool MusicWarpControls::isFavory() const
{
    const PlaylistStore *p = m_playlist;
    if (!p)
        return false;
    // With no playing song the catalogue is asked about a default SongEntity_c.
    const auto song = p->ssong();
    return p->catalogue().isFavorySong(song ? *song : SongEntity_c());
}

QString MusicWarpControls::playModelIcon() const
{
    const PlaylistStore *p = m_playlist;
    // Without a store the model counts as Order, and whatever is not Rand or Only shows the order
    // icon.
    switch (p ? p->get_playModel() : MyPlayModel_e::Order) {
    case MyPlayModel_e::Rand:
        return QStringLiteral("playRand");
    case MyPlayModel_e::Only:
        return QStringLiteral("playOnly");
    default:
        return QStringLiteral("playOrder");
    }
}

void MusicWarpControls::playOrPause()
{
    if (AudioStore *a = m_audio; a && a->player)
        detach(a->player->playOrPause(std::nullopt, true), "MusicWarp.playOrPause");
}

void MusicWarpControls::prevSong()
{
    if (PlaylistStore *p = m_playlist)
        detach(p->prev_click(), "MusicWarp.prev");
}

void MusicWarpControls::nextSong()
{
    if (PlaylistStore *p = m_playlist)
        detach(p->next_click(true), "MusicWarp.next");
}

void MusicWarpControls::changePlayModel()
{
    if (PlaylistStore *p = m_playlist)
        p->changePlayModel();
}

void MusicWarpControls::toggleFavory()
{
    PlaylistStore *p = m_playlist;
    if (!p || m_favoryBusy)
        return;
    // Set before the coroutine starts, so a second tap during the store call returns at the guard
    // above.
    m_favoryBusy = true;
    const auto song = p->ssong();
    // the favourites are the user's: a song of someone else's list goes there without its tasks
    const SongEntity_c kept = song ? p->slist().songsLeaving({*song}, p->queue().signedInUid()).first() : SongEntity_c();
    // isFavory() is read before the call changes the favourites; it decides between adding and
    // removing.
    detach(favory(p, kept, isFavory()), "MusicWarp.toggleFavory");
}

QCoro::Task<> MusicWarpControls::favory(PlaylistStore *store, SongEntity_c song, bool remove)
{
    if (remove)
        co_await store->list_favory_removeSong(song);
    else
        co_await store->list_favory_addSong(song);
    // busy for the call and 500 ms after, so a double tap acts once
    m_favoryTimer.start(500, [this] { m_favoryBusy = false; });
}
