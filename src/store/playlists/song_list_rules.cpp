/*
 * Decides what a song list shows and allows, as static functions that keep no state and work only
 * on their arguments. A search runs name and artist through one shared test, whether it returns
 * songs or positions. The menu functions turn switches and facts into ordered entries, and
 * entryTitle gives each item entry its words. The rest picks covers and their tags, describes and
 * chooses lyric bindings, and turns history rows into a list that the same rules can handle.
 */
#include "store/playlists/song_list_rules.h"

#include "database/sql/record_rows.h"
#include "manager/media_coder.h"
#include "quillon/util/src_image.h"

namespace {
// The test runs both ways, so the field "Moon" matches the text "moon river" and the text "moo"
// alike. An empty field is refused first, because every text contains the empty string and a song
// without an artist would match any search. An empty text would match every non-empty field, so
// both callers deal with it before calling.
bool matches(const QString &field, const QString &text)
{
    return !field.isEmpty()
        && (field.contains(text, Qt::CaseInsensitive) || text.contains(field, Qt::CaseInsensitive));
}

// The image text is part of the tag, so one key with two different pictures gives two different
// tags.
std::optional<QString> iconTag(const char *prefix, const std::optional<QString> &key, const MySrcPlain_c &image)
{
    if (!key)
        return std::nullopt;
    return QString::fromLatin1(prefix) + *key + image.toString();
}
} // namespace

QList<SongEntity_c> WvnSongListRules::searchSongs(const QList<SongEntity_c> &songs, const QString &text)
{
    if (text.isEmpty())
        return songs; // shared, not copied
    // Appending in list order keeps the songs in their original order. A song that matches by both
    // name and artist is still added once.
    QList<SongEntity_c> out;
    for (const SongEntity_c &s : songs)
        if (matches(s.name, text) || matches(s.artist, text))
            out << s;
    return out;
}

QList<int> WvnSongListRules::searchTexts(const QList<std::pair<QString, QString>> &namesAndArtists, const QString &text)
{
    QList<int> out;
    // An empty text is accepted before matches() is asked, so even pairs with two empty fields are
    // returned, just as searchSongs returns the whole list.
    for (int i = 0; i < namesAndArtists.size(); ++i)
        if (text.isEmpty() || matches(namesAndArtists[i].first, text) || matches(namesAndArtists[i].second, text))
            out << i;
    return out;
}

QString WvnSongListRules::audioSrcTypeTag(std::optional<MySrcType_e> kind)
{
    if (!kind)
        return {};
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added kind. The return after the switch covers a value outside the listed ones.
    switch (*kind) {
    case MySrcType_e::Bili: return QStringLiteral("Bili");
    case MySrcType_e::AliDrive: return QStringLiteral("阿里");
    case MySrcType_e::BaiduPan: return QStringLiteral("百度");
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos: return QStringLiteral("链接");
    case MySrcType_e::Asset:
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId: return QStringLiteral("本地");
    case MySrcType_e::Webdav: return QStringLiteral("WD");
    case MySrcType_e::MyId: return QStringLiteral("云盘");
    case MySrcType_e::Disable:
    case MySrcType_e::Undefined: return {};
    }
    return {};
}

bool WvnSongListRules::hasHash(const SongEntity_c &song)
{
    const auto audio = song.tryGetAudioSrc();
    return audio && (audio->info->hash_md5 || audio->info->hash_sha1);
}

// The uid counts only while signed in; otherwise a leftover or default uid equal to the list's
// owner would open the list to changes. The record from historyList has type 102, so it does not
// pass as a local list.
bool WvnSongListRules::canModify(const PlaylistEntity_c &list, bool signedIn, qint64 uid)
{
    return list.type == 101 || (signedIn && uid == list.uid);
}

QList<WvnSongMenuEntry_c> WvnSongListRules::itemMenuEntries(const WvnSongListSwitches_c &sw,
    const WvnSongMenuFacts_c &facts, const SongEntity_c &song)
{
    using E = WvnSongItemEntry_e;
    // The audio source may be absent. The kind is then none: it compares unequal to Bili, and the
    // two support checks below receive none as well.
    const auto audio = song.tryGetAudioSrc();
    const std::optional<MySrcType_e> kind = audio ? std::optional(audio->info->type) : std::nullopt;
    QList<WvnSongMenuEntry_c> out;
    if (sw.enable_itemBind && facts.canModify)
        out << WvnSongMenuEntry_c{E::BindLyric};
    if (sw.enable_itemScript && facts.scriptPlugin && facts.canModify)
        out << WvnSongMenuEntry_c{E::Script};
    // Play and ClearCache are added without a condition, so the menu is not empty even for a song
    // without audio in a list that cannot be changed. The order of these blocks is the order of
    // the menu.
    out << WvnSongMenuEntry_c{E::Play};
    if (kind == MySrcType_e::Bili)
        out << WvnSongMenuEntry_c{E::GotoBili};
    if (sw.enable_addToOther)
        out << WvnSongMenuEntry_c{E::AddToOther};
    if (sw.enable_addToPlaylist)
        out << WvnSongMenuEntry_c{E::AddToPlaylist};
    // Edit disappears without a hook, but stays visible and disabled when the hook is given and
    // editEnabled is false.
    if (facts.canModify && facts.hasEdit)
        out << WvnSongMenuEntry_c{E::Edit, facts.editEnabled};
    if (WvnMediaCoder_c::isSupportGetMediaInfo(kind))
        out << WvnSongMenuEntry_c{E::Info};
    if (sw.enable_download && SongEntity_c::canDonwloadSrc(kind))
        out << WvnSongMenuEntry_c{E::Download};
    // Unlike Edit, Remove stays visible without its hook: in a changeable list it shows disabled
    // when hasRemove is false.
    if (facts.canModify)
        out << WvnSongMenuEntry_c{E::Remove, facts.hasRemove};
    out << WvnSongMenuEntry_c{E::ClearCache};
    return out;
}

QList<WvnSongMoreEntry_e> WvnSongListRules::moreMenuEntries(const WvnSongListSwitches_c &sw)
{
    using E = WvnSongMoreEntry_e;
    QList<E> out;
    if (sw.enable_search)
        out << E::Search;
    if (sw.enable_addToOther)
        out << E::AddToOther;
    if (sw.enable_addToPlaylist)
        out << E::AddToPlaylist;
    if (sw.enable_menuEdit_sort)
        out << E::Sort;
    if (sw.enable_download)
        out << E::Download;
    return out;
}

QString WvnSongListRules::entryTitle(WvnSongItemEntry_e entry, const std::optional<QString> &removeTipTitle)
{
    using E = WvnSongItemEntry_e;
    switch (entry) {
    case E::BindLyric: return QStringLiteral("绑定歌词");
    case E::Script: return QStringLiteral("自动任务");
    case E::Play: return QStringLiteral("播放");
    case E::GotoBili: return QStringLiteral("前往该B站视频");
    case E::AddToOther: return QStringLiteral("添加到其他歌单");
    case E::AddToPlaylist: return QStringLiteral("添加到播放列表");
    case E::Edit: return QStringLiteral("修改信息");
    case E::Info: return QStringLiteral("详情");
    case E::Download: return QStringLiteral("下载");
    // The caller's wording replaces the title of this entry alone; the other entries ignore
    // removeTipTitle.
    case E::Remove: return removeTipTitle.value_or(QStringLiteral("删除"));
    case E::ClearCache: return QStringLiteral("清理这首歌的缓存");
    }
    return {};
}

MySrcPlain_c WvnSongListRules::audioCacheImageSrc(const SongAudioSrc_c &audio)
{
    return WvnMediaCoder_c::getAudioIconLocalCacheId(audio);
}

MySrcPlain_c WvnSongListRules::cover(const SongEntity_c &song)
{
    // A picked picture wins even when the song has its own cover.
    if (song.tempIcon)
        return song.tempIcon->toMySrc();
    if (song.icon.src.isEmpty())
        if (const auto audio = song.tryGetAudioSrc()) {
            // Other kinds fall through to the return below, which then hands back the song's empty
            // cover.
            const MySrcType_e k = audio->info->type;
            if (k == MySrcType_e::Webdav || k == MySrcType_e::MyId || k == MySrcType_e::AliDrive)
                return audioCacheImageSrc(*audio);
        }
    return song.icon;
}

std::optional<QString> WvnSongListRules::songIconTag(const std::optional<QString> &key, const MySrcPlain_c &image)
{
    return iconTag("song_icon_", key, image);
}

std::optional<QString> WvnSongListRules::listIconTag(const std::optional<QString> &key, const MySrcPlain_c &image)
{
    return iconTag("playlist_icon_", key, image);
}

QString WvnSongListRules::lyricBindText(const SongLyricSrc_c &lyric)
{
    // The disabled kind is tested before the source text, so that text cannot change the result.
    if (lyric.info->type == MySrcType_e::Disable)
        return QStringLiteral("禁用歌词");
    bool ok = false;
    const qlonglong id = lyric.src.toLongLong(&ok);
    // An empty or non-numeric text fails the conversion, and 0 or a negative number fails the
    // range test. So "123" is shown as it stands, while "0" and "abc" both read as not bound.
    return ok && id >= 1 ? lyric.src : QStringLiteral("未绑定");
}

std::optional<SongLyricSrc_c> WvnSongListRules::pickedLyricBinding(const LyricEntity_c &lyric,
    const SongLyricSrc_c &source)
{
    // This comes before the lrcid test, so a disabled source is kept even when the lyric beside it
    // has a negative id.
    if (source.info->type == MySrcType_e::Disable)
        return source;
    // The empty binding is a real value, unlike the none returned at the end. lyricBindText shows
    // it as not bound, since its source text is empty.
    if (lyric.lrcid < 0)
        return SongLyricSrc_c(QString(), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::Undefined));
    if (lyric.type == 200 || lyric.type == -1)
        return source;
    return std::nullopt;
}

QList<SongEntity_c> WvnSongListRules::historySongs(const QList<HistorySongEntityDB> &rows)
{
    QList<SongEntity_c> songs;
    songs.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto song = rows[i].data();
        if (!song)
            continue;
        SongEntity_c s = *song;
        // The id is set on a copy, so the song held by the row keeps its own. With three rows and
        // no song in the second, the ids are 0 and 2.
        s.sid = i; // repeated plays of one song stay distinct rows
        songs << s;
    }
    return songs;
}

PlaylistEntity_c WvnSongListRules::historyList()
{
    PlaylistEntity_c list;
    list.pid = historyPid;
    list.name = QStringLiteral("最近播放歌曲");
    list.state = 200;
    list.access = 200;
    list.type = 102;
    list.songAvailable = false;
    // The count is a starting value here; historySongs does not update this record.
    list.song_num = 0;
    return list;
}
