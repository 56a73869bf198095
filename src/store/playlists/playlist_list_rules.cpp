/*
 * Decides how a playlist row looks and what it allows, working only from the record and the facts
 * handed in, so nothing here reads a store or a view. The state code is judged apart from the
 * access code: state 200 is a list that still exists, while access 200, 100 and 0 grade who may
 * see it. Ownership goes through isOwnList, which both the star icon and the tap decision consult.
 */
#include "store/playlists/playlist_list_rules.h"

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
    // Zero still gets a chip; only a count below zero gives none.
    if (count < 0)
        return std::nullopt;
    return WvnPlaylistTag_c{QStringLiteral("playMedia"), MyParse_c::formatNumStr(count)};
}

std::optional<WvnPlaylistTag_c> WvnPlaylistListRules::buildAccessTag(qint64 access)
{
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

QString WvnPlaylistListRules::rowName(const PlaylistEntity_c &list)
{
    return list.state == 200 ? list.name : QStringLiteral("『歌单走丢了~』");
}

bool WvnPlaylistListRules::isOwnList(const PlaylistEntity_c &list, bool signedIn, qint64 uid)
{
    return signedIn && uid == list.uid;
}

QString WvnPlaylistListRules::starIcon(const PlaylistEntity_c &list, bool isEdit, bool signedIn, qint64 uid)
{
    if (isEdit || list.type == 101 || isOwnList(list, signedIn, uid))
        return {};
    return list.isstar ? QStringLiteral("star_l") : QStringLiteral("star_d");
}

WvnPlaylistOpen_e WvnPlaylistListRules::openDecision(const PlaylistEntity_c &list, bool isEdit, bool signedIn,
    qint64 uid)
{
    // The order matters: edit mode silences the tap even for a gone list, and a gone list stays
    // Gone even for its owner. With state 200, access 0 and list uid 7, user 7 gets Open and user
    // 9 gets Refused.
    if (isEdit)
        return WvnPlaylistOpen_e::Nothing;
    if (list.state != 200)
        return WvnPlaylistOpen_e::Gone;
    // a local list belongs to whoever uses this machine
    if (list.type == 101 || isOwnList(list, signedIn, uid) || list.access != 0)
        return WvnPlaylistOpen_e::Open;
    return WvnPlaylistOpen_e::Refused;
}

QList<WvnPlaylistMenuEntry_c> WvnPlaylistListRules::itemMenuEntries(const WvnPlaylistMenuFacts_c &facts)
{
    QList<WvnPlaylistMenuEntry_c> out;
    if (facts.hasEdit)
        out << WvnPlaylistMenuEntry_c{WvnPlaylistItemEntry_e::Edit, facts.editEnabled};
    if (facts.itemScript && facts.scriptPlugin)
        out << WvnPlaylistMenuEntry_c{WvnPlaylistItemEntry_e::Script, true};
    if (facts.hasRemove)
        out << WvnPlaylistMenuEntry_c{WvnPlaylistItemEntry_e::Remove, true};
    return out;
}
