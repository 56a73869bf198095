#pragma once

#include "manager/player_ports.h"
#include "quillon/util/async.h"

#include <QHash>
#include <QString>

struct PlaylistStorePorts;

// The play URLs of network sources (the music cloud, the drives, the video site), kept
// until a minute before they expire. The ports are the playlist store's, which the
// application root fills.
class PlayUrlResolver {
public:
    using Resolved = IPlayerPlaylistPort::Resolved;
    explicit PlayUrlResolver(const PlaylistStorePorts &ports);

    // Never throws; an answer that arrives after the resolver went is dropped.
    QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source);
    // Resolved sources by the asked source's text; only grows.
    const QHash<QString, SongSrcCacheValue_c> &cache() const { return m_cache; }

private:
    QCoro::Task<Resolved> resolveMyId(SongAudioSrc_c source);
    QCoro::Task<Resolved> resolveAliDrive(SongAudioSrc_c source);
    QCoro::Task<Resolved> resolveBaiduPan(SongAudioSrc_c source);
    QCoro::Task<Resolved> resolveBili(SongAudioSrc_c source);

    const PlaylistStorePorts &m_ports;
    QHash<QString, SongSrcCacheValue_c> m_cache;
    AliveToken m_alive;
};
