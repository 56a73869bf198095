/*
 * Hands the playlist tag rules' results to QML as maps, cutting the doubles QML passes to whole
 * numbers first.
 */
#include "app/playlist_views.h"

#include "store/playlist_list_rules.h"

namespace {
QVariantMap playlistTagMap(const std::optional<WvnPlaylistTag_c> &tag)
{
    return tag ? tag->toMap() : QVariantMap{};
}
} // namespace

// This rule returns a tag outright, so it needs no empty-map fallback.
QVariantMap PlaylistTags::buildSongNumTag(double count)
{
    return WvnPlaylistListRules::buildSongNumTag(qint64(count)).toMap();
}

QVariantMap PlaylistTags::buildListenNumTag(double count)
{
    return playlistTagMap(WvnPlaylistListRules::buildListenNumTag(qint64(count)));
}

QVariantMap PlaylistTags::buildAccessTag(double access)
{
    return playlistTagMap(WvnPlaylistListRules::buildAccessTag(qint64(access)));
}
