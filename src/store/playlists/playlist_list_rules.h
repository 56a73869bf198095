#pragma once

#include "entity/playlist_entity.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// A small chip of a playlist row: an optional leading icon and a text.
struct WvnPlaylistTag_c {
    QString leadSvg;
    QString text;

    bool operator==(const WvnPlaylistTag_c &) const = default;
    // {leadSvg, text} for views
    QVariantMap toMap() const;
};

// What a tap on a list does.
enum class WvnPlaylistOpen_e { Nothing, Open, Refused, Gone };
// The rows of a list's item menu, in the order they are shown.
enum class WvnPlaylistItemEntry_e { Edit, Script, Remove };

// The facts an item menu depends on.
struct WvnPlaylistMenuFacts_c {
    bool hasEdit = false;      // an edit hook not hidden
    bool editEnabled = false;  // ... in state Show (Disable shows it without action)
    bool itemScript = false;   // the view offers tasks
    bool scriptPlugin = false; // the automated-task plug-in is on
    bool hasRemove = false;    // a remove hook
};

struct WvnPlaylistMenuEntry_c {
    WvnPlaylistItemEntry_e entry;
    bool enabled = true;
    bool operator==(const WvnPlaylistMenuEntry_c &) const = default;
};

// The playlist list's decisions, free of views. A tag builder's none stands for the
// empty box: nothing is shown.
class WvnPlaylistListRules {
public:
    // "music" and the formatted count (9999, 1.0万, 1.2亿).
    static WvnPlaylistTag_c buildSongNumTag(qint64 count);
    // "playMedia" and the formatted count; none for a negative count.
    static std::optional<WvnPlaylistTag_c> buildListenNumTag(qint64 count);
    // 200 "公开", 100 "保护", 0 "私密"; none for any other value.
    static std::optional<WvnPlaylistTag_c> buildAccessTag(qint64 access);

    // A row's name: "『歌单走丢了~』" for a list that is gone.
    static QString rowName(const PlaylistEntity_c &list);
    // The signed-in user's own list: the flag and the uid both, as a uid outlives a sign-out.
    static bool isOwnList(const PlaylistEntity_c &list, bool signedIn, qint64 uid);
    // "star_d", "star_l", or empty: none in edit mode, for a local list or an own one.
    static QString starIcon(const PlaylistEntity_c &list, bool isEdit, bool signedIn, qint64 uid);
    // A tap: nothing in edit mode; a gone list is refused with a toast; one's own or a
    // non-private list opens; another user's private list is refused.
    static WvnPlaylistOpen_e openDecision(const PlaylistEntity_c &list, bool isEdit, bool signedIn, qint64 uid);
    static QList<WvnPlaylistMenuEntry_c> itemMenuEntries(const WvnPlaylistMenuFacts_c &facts);
};
