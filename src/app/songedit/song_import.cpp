#include "app/songedit/song_import.h"

#include "app/playlists/songs_page.h"
#include "app/songedit/bili_batch_sheet.h"
#include "app/songedit/bili_collection_sheet.h"
#include "app/songedit/bili_star_sheet.h"
#include "app/songedit/bili_up_sheet.h"
#include "app/songedit/local_song_picker.h"
#include "entity/playlist_entity.h"
#include "quillon/manager/popup.h"

#include <QPointer>

namespace SongImport {

qsizetype prepend(QList<SongEntity_c> &list, const QList<SongEntity_c> &songs)
{
    // one hash pass: a batch of thousands (a WebDAV folder) compares no pair of songs
    return PlaylistEntity_c::cPrevSongs(list, songs, true);
}

QString notice(qsizetype added, const QString &prefix, const QString &suffix)
{
    return prefix + QString::number(added) + suffix;
}

qsizetype intoList(WvnSongListStore &list, const QList<SongEntity_c> &songs, const QString &prefix,
                   const QString &suffix)
{
    QList<SongEntity_c> all = list.list();
    const qsizetype added = prepend(all, songs);
    if (added > 0)
        list.update_list(std::move(all));
    MyPopup::showEasySuccess(notice(added, prefix, suffix));
    list.scrollToTop(false, false);
    return added;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> lead(QPointer<WvnSongListStore> list, Picker picker)
{
    if (!picker)
        co_return MyListCtrlBehavior_e::None;
    auto picking = picker();
    const auto songs = co_await picking;
    // nothing picked says nothing; a pick that held no song (folders only) says 0 added
    if (!songs || !list)
        co_return MyListCtrlBehavior_e::None;
    const qsizetype added = intoList(*list, *songs);
    co_return added > 0 ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}

QList<SongEntity_c> songsOfEntries(const QList<MyDirEntity_c> &entries)
{
    QList<SongEntity_c> out;
    for (const MyDirEntity_c &e : entries)
        if (e.song)
            out << *e.song;
    return out;
}

Pickers &Pickers::get()
{
    static Pickers pickers;
    return pickers;
}

namespace {
using EntriesPicker = std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>()>;

Picker fromEntries(EntriesPicker pick)
{
    return [pick]() -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
        auto picking = pick();
        const auto entries = co_await picking;
        if (!entries || entries->isEmpty())
            co_return std::nullopt;
        co_return songsOfEntries(*entries);
    };
}

Picker fromSongs(SongPicker pick, SongPickOptions options)
{
    return [pick, options]() -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
        auto picking = pick(options);
        const auto result = co_await picking;
        if (!result || result->songs.isEmpty())
            co_return std::nullopt;
        co_return result->songs;
    };
}

WvnSongsAddPorts::Lead leadOf(Picker picker)
{
    return [picker](WvnSongListStore &list) { return lead(QPointer<WvnSongListStore>(&list), picker); };
}
} // namespace

void installLeads(MyRoute_c *navigator, LocalLibrary *library)
{
    const QPointer<MyRoute_c> nav(navigator);
    using E = WvnSongsAddEntry_e;
    auto &leads = WvnSongsAddPorts::get().leads;
    SongPickOptions local;
    local.multiple = true;
    local.enableCheckLoadInfo = false;
    leads[int(E::LeadLocal)] = leadOf(fromSongs(LocalSongPicker::over(library), local));
    const Pickers &p = Pickers::get();
    if (p.webdav)
        leads[int(E::LeadWebdav)] = leadOf(fromEntries(p.webdav));
    if (p.aliDrive)
        leads[int(E::LeadAliDrive)] = leadOf(fromEntries(p.aliDrive));
    if (p.baiduPan)
        leads[int(E::LeadBaiduPan)] = leadOf(fromEntries(p.baiduPan));
    if (p.musicCloud)
        leads[int(E::LeadMusicCloud)] = leadOf(fromSongs(p.musicCloud, local));
    leads[int(E::LeadBiliVideos)] = [](WvnSongListStore &list) {
        return BiliCollectionSheet::show(QPointer<WvnSongListStore>(&list));
    };
    leads[int(E::LeadMultiBili)] = [nav](WvnSongListStore &list) {
        return BiliBatchSheet::show(QPointer<WvnSongListStore>(&list), nav);
    };
    leads[int(E::LeadBiliStar)] = [nav](WvnSongListStore &list) {
        return BiliStarSheet::show(QPointer<WvnSongListStore>(&list), nav);
    };
    leads[int(E::LeadBiliUp)] = [](WvnSongListStore &list) {
        return BiliUpSheet::show(QPointer<WvnSongListStore>(&list));
    };
}

} // namespace SongImport
