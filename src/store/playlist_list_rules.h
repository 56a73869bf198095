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
};
