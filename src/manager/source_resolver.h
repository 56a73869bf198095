#pragma once

#include "entity/song_audio_src_info.h"
#include "manager/player_ports.h"
#include "quillon/util/async.h"
#include "quillon/util/net.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

// How the engine is given a source of one kind.
enum class WvnOpenWay_e {
    None,         // it cannot be opened
    File,         // a file on this computer, as a file URI
    CachedFile,   // a copy in the caches, as a file URI; dropped when the engine cannot play it
    AssetDataUri, // a packed asset, loaded whole into a data URI
    Stream,       // a network address, sent with its kind's header set
};

// Where the address of a source comes from.
enum class WvnAddressFrom_e {
    None,          // it has none
    Text,          // the locator's text
    RedirectProbe, // where the text redirects to with the header set (the text when it gives nothing)
    WebdavUrl,     // the connection's address of the locator's path
};

// The request headers a source is sent with.
enum class WvnHeaderSet_e { None, VideoSite, AliDrive, BaiduPan, Webdav, ServiceMedia, ObjectStorage };

// Whether the local-copy search looks for a copy of a source.
enum class WvnLocalLookup_e { Always, WhenFileMissing, Never };

// Where the file name comes from that local songs are searched by.
enum class WvnNameFrom_e { None, Text, AppInfo1, WebdavPath };

// One row of the table: how a source of one kind is opened.
struct SourceOpening {
    WvnOpenWay_e way;
    WvnAddressFrom_e address; // the stream's address when opened
    WvnHeaderSet_e headers;   // sent with the stream (service sets with the User-Agent)
    bool fullUri;             // the address is made a full URI first
    WvnAddressFrom_e path;    // the path parseUseAudioSrcToPathAndHeaders gives
    WvnHeaderSet_e pathHeaders; // the headers it gives (without the User-Agent)
    bool serviceResolution;   // the playlist store turns it into play URLs
    bool downloadFirst;       // with play-after-load-complete on, fetched whole before it plays
    WvnLocalLookup_e lookup;
    WvnNameFrom_e nameFrom;

    // Played from this computer: fully buffered, never copied into the cache.
    bool isLocal() const
    {
        return way == WvnOpenWay_e::File || way == WvnOpenWay_e::CachedFile || way == WvnOpenWay_e::AssetDataUri;
    }
};

// What the engine opens: an address, its request headers, and whether the stream
// may be copied into the audio cache while it plays.
struct WvnOpenMedia_c {
    QString uri;
    MyHeaders headers;
    bool cacheable = false;
};

// The one road from a song's source to the engine: the local-copy search, the
// playlist store's resolution (asked at most once) and the address and headers of
// the kind. The records do no network work; this does it through the network
// manager and the ports of its owner, read at each call.
class SourceResolver {
public:
    using Resolved = IPlayerPlaylistPort::Resolved;
    using PathAndHeaders = std::pair<std::optional<QString>, std::optional<MyHeaders>>;
    using ProgressFn = std::function<void(qint64 received, qint64 total)>;

    // What the local-copy search found.
    struct CacheSrc {
        bool needsLookup = false; // not playable as it is: a network source or a missing file
        std::optional<SongAudioSrc_c> audio;
        std::optional<SongVideoSrc_c> video;
    };
    // One source resolved for opening.
    struct ParsedAVSrc {
        qint64 key = 0; // entry id in the audio cache
        bool needsLookup = false;
        std::optional<SongAudioSrc_c> audio; // none: the source failed
        std::optional<SongVideoSrc_c> video;
    };
    // A source made ready for the engine.
    struct Ready : ParsedAVSrc {
        std::optional<WvnOpenMedia_c> media;      // none: no address, or fetched first
        std::optional<WvnOpenMedia_c> videoMedia; // with a video
        bool downloadFirst = false;               // the audio is fetched whole first (fetchFirst)
    };
    struct Request {
        SongAudioSrc_c source;
        MyAudioQuality_e quality = MyAudioQuality_e::Undefined;
        bool enableAutoBiliMV = false;
        bool enableMv = false;
        bool playAfterLoadComplete = false;
    };

    explicit SourceResolver(const WvnPlayerPorts &ports)
        : m_ports(ports)
    {
    }

    // The table; the only place that tells the kinds apart for opening.
    static const SourceOpening &openingOf(MySrcType_e kind);
    // The entry id of a source in the audio cache.
    static qint64 srcKeyOf(const SongAudioSrc_c &source);

    // The local-copy search: the file itself, a file with the same digests, a local
    // song of the same file name, then the audio cache's entry.
    QCoro::Task<CacheSrc> tryGetCacheSrc(SongAudioSrc_c source, std::optional<qint64> audioSrcKey = std::nullopt,
                                         bool enableVideo = true, bool enableAutoBiliVideo = true);
    // The play URLs of a source: the playlist store's answer for kinds that need one;
    // (none, true) for the others, (none, false) for one that cannot be opened.
    QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source);
    // The local-copy search, then the resolution and the choice by quality.
    QCoro::Task<ParsedAVSrc> parseAVSrc(SongAudioSrc_c source, MyAudioQuality_e quality, bool enableAutoBiliVideo,
                                        bool enableVideo);
    // (path or URL, request headers) of an audio source, by its kind; needs no ports.
    static QCoro::Task<PathAndHeaders> parseUseAudioSrcToPathAndHeaders(SongAudioSrc_c source);
    // The media the engine opens for an audio source; none when it names nothing to open.
    QCoro::Task<std::optional<WvnOpenMedia_c>> mediaOf(SongAudioSrc_c audio);
    // A video source as the engine opens it.
    static WvnOpenMedia_c videoMediaOf(const SongVideoSrc_c &video);

    // The one step of an opening: the local-copy search, the playlist store asked
    // once (for the video of a video-site song whose audio was found here, when
    // that is all that is missing), and the address and headers filled in.
    QCoro::Task<Ready> resolve(Request request);
    // Fetches a download-first audio source whole into its cache entry; the file's media, or none.
    QCoro::Task<std::optional<WvnOpenMedia_c>> fetchFirst(SongAudioSrc_c audio, qint64 key, MyAudioQuality_e quality,
                                                          ProgressFn progress);

private:
    // The local-copy search and the resolution, without the media.
    QCoro::Task<Ready> resolveSources(Request request);
    static QCoro::Task<PathAndHeaders> addressOf(SongAudioSrc_c source, WvnAddressFrom_e from, WvnHeaderSet_e set,
                                                 bool userAgent);
    static QCoro::Task<std::optional<MyHeaders>> headerSet(WvnHeaderSet_e set, QString url, bool userAgent);
    QCoro::Task<Resolved> askPlaylist(SongAudioSrc_c source);

    // The ports are the owner's: a step resumed after its owner went ends in
    // WvnObjectGone before it reads them.
    const WvnPlayerPorts &m_ports;
    AliveToken m_alive;
};
