#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class HistorySongEntityDB;

// The entries of a song's item menu, in the order they are shown.
enum class WvnSongItemEntry_e { BindLyric, Script, Play, GotoBili, AddToOther, AddToPlaylist, Edit, Info, Download, Remove, ClearCache };
// The song list's own entries of its "更多" menu, in the order they are shown.
enum class WvnSongMoreEntry_e { Search, AddToOther, AddToPlaylist, Sort, Download };

// What a song list offers: its switches, fixed when the view is made.
struct WvnSongListSwitches_c {
    bool enableCheck = true;
    bool enableDrop = true;
    bool enable_addToOther = false;
    bool enable_addToPlaylist = true;
    bool enable_btnPlay = true;
    bool enable_checkCtrlWorker = true; // kept; nothing depends on it
    bool enable_download = true;
    bool enable_itemBind = false;
    bool enable_itemScript = false;
    bool enable_menuEdit_sort = false;
    bool enable_search = true;
};

// The facts an item menu depends on besides the switches.
struct WvnSongMenuFacts_c {
    bool canModify = false;        // a local list, or one of the signed-in user
    bool scriptPlugin = false;     // the automated-task plug-in is on
    bool hasEdit = false;          // an edit hook is given and not hidden
    bool editEnabled = true;       // its state is Show (Disable shows it without action)
    bool hasRemove = false;        // a remove hook is given
};

struct WvnSongMenuEntry_c {
    WvnSongItemEntry_e entry;
    bool enabled = true;
};

// The song list's decisions, free of views: which entries show, the filter of every
// song search, the kind tag, the cover a row shows, the history's rows as songs.
class WvnSongListRules {
public:
    // An empty text gives the list itself. Otherwise the songs, in order, whose
    // non-empty name or artist contains the text or is contained in it, ignoring case.
    static QList<SongEntity_c> searchSongs(const QList<SongEntity_c> &songs, const QString &text);
    // The same choice over (name, artist) pairs, as positions: a worker is given the
    // texts alone, as copying a song reads caches the window's thread writes.
    static QList<int> searchTexts(const QList<std::pair<QString, QString>> &namesAndArtists, const QString &text);

    // The short text of a source kind: "Bili", "阿里", "本地", "链接", …; empty for none.
    static QString audioSrcTypeTag(std::optional<MySrcType_e> kind);
    // Whether the song's first audio source carries an MD5 or SHA-1 digest.
    static bool hasHash(const SongEntity_c &song);

    // A list may be changed when it is local (type 101) or the signed-in user owns it.
    static bool canModify(const PlaylistEntity_c &list, bool signedIn, qint64 uid);

    static QList<WvnSongMenuEntry_c> itemMenuEntries(const WvnSongListSwitches_c &sw, const WvnSongMenuFacts_c &facts,
        const SongEntity_c &song);
    static QList<WvnSongMoreEntry_e> moreMenuEntries(const WvnSongListSwitches_c &sw);
    static QString entryTitle(WvnSongItemEntry_e entry, const std::optional<QString> &removeTipTitle = std::nullopt);

    // The picture of a row: a picked picture, else the cached cover of a drive or
    // WebDAV song without its own cover, else the song's cover (empty: the default).
    static MySrcPlain_c cover(const SongEntity_c &song);
    // The cover cached from a song's audio (a LocalCacheId locator of the source's key).
    static MySrcPlain_c audioCacheImageSrc(const SongAudioSrc_c &audio);
    // The shared-element keys of song and playlist covers; none without a key.
    static std::optional<QString> songIconTag(const std::optional<QString> &key, const MySrcPlain_c &image);
    static std::optional<QString> listIconTag(const std::optional<QString> &key, const MySrcPlain_c &image);

    // The trailing text of "绑定歌词": "禁用歌词", a cloud lyric id, else "未绑定".
    static QString lyricBindText(const SongLyricSrc_c &lyric);
    // A song's binding after a pick in the lyric picker: "禁用歌词" binds the disabled
    // source, no lyric (lrcid below 0) an empty binding, a cloud or unset-kind lyric its
    // source; any other lyric keeps the binding (none).
    static std::optional<SongLyricSrc_c> pickedLyricBinding(const LyricEntity_c &lyric, const SongLyricSrc_c &source);

    // The history rows (newest first) as songs: each takes its position among the
    // rows read as its id, so a skipped row (no song) leaves a gap.
    static QList<SongEntity_c> historySongs(const QList<HistorySongEntityDB> &rows);

    static constexpr qint64 historyPid = 102;
    static constexpr int historyLimit = 100;
    // The history list record made for the history page.
    static PlaylistEntity_c historyList();
};
