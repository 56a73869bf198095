/*
 * Turns a playlist's counts and access code into the small tags of its row; a value with nothing
 * to show gives none.
 */
#include "store/playlist_list_rules.h"

#include "manager/view_str.h"
#include "quillon/util/parse.h"

QVariantMap WvnPlaylistTag_c::toMap() const
{
    return {{QStringLiteral("leadSvg"), leadSvg}, {QStringLiteral("text"), text}};
}

WvnPlaylistTag_c WvnPlaylistListRules::buildSongNumTag(qint64 count)
{
    return {QStringLiteral("music"), MyParse_c::formatNumStr(count)};
}

std::optional<WvnPlaylistTag_c> WvnPlaylistListRules::buildListenNumTag(qint64 count)
{
    // Zero is a real count and still gets a tag; only a negative one gives none.
    if (count < 0)
        return std::nullopt;
    return WvnPlaylistTag_c{QStringLiteral("playMedia"), MyParse_c::formatNumStr(count)};
}

std::optional<WvnPlaylistTag_c> WvnPlaylistListRules::buildAccessTag(qint64 access)
{
    // Access tags leave leadSvg empty, so they carry a text only.
    switch (access) {
    case 200:
        return WvnPlaylistTag_c{{}, WvnViewStr_e::access_public()};
    case 100:
        return WvnPlaylistTag_c{{}, WvnViewStr_e::access_protected()};
    case 0:
        return WvnPlaylistTag_c{{}, WvnViewStr_e::access_private()};
    default:
        return std::nullopt;
    }
}
