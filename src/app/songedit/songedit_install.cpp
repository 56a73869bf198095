/*
 * Connects the song editor with the pickers, the video site and the stores by filling shared ports
 * that other code calls later. installSongEdit writes those ports itself, while SongPickerBinds
 * returns its pickers as closures for the caller to bind. Each of those closures starts a
 * coroutine that awaits a picker sheet and reshapes its answer for the port, an empty optional
 * standing for no choice.
 */
#include "app/songedit/songedit_install.h"

#include "app/cloud/music_cloud_picker.h"
#include "app/shell/app_stores.h"
#include "app/songedit/bili_import.h"
#include "app/songedit/bili_part_choice.h"
#include "app/songedit/local_song_picker.h"
#include "app/songedit/song_details.h"
#include "app/songedit/song_import.h"
#include "quillon/util/async.h"
#include "store/library/local_library.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/song_list.h"

#include <QPointer>

void installSongEdit(const AppStores &stores)
{
    SongEditorPorts::get().pickLocal = LocalSongPicker::over(stores.library);
    SongEditorPorts::get().pickPart = &BiliPartChoice::show;
    SongEditorPorts::get().setVideoSite(stores.bili);
    BiliListPorts::get() = BiliListPorts::of(stores.bili);
    // The closure stays in the port after this call returns, so it captures the members it needs
    // and not the `stores` reference; the lyric store is held weakly.
    WvnSongListPorts::get().showSongInfo = [coder = stores.coder, lyrics = QPointer<LyricStore>(stores.lyric)](SongEntity_c song) {
        detach(SongDetails::showSongInfo(std::move(song), coder, lyrics), "SongDetails.show");
    };
    SongImport::installLeads(stores.navigator, stores.library);
}

namespace SongPickerBinds {

namespace {

QCoro::Task<std::optional<SongPickResult>> pickMusicCloud(WvnMusicCloudList::Stores stores, SongPickOptions options)
{
    // Lives in the coroutine frame across the await, because the picker writes through a pointer
    // to it. It starts from the caller's option, so a switch nobody touches comes back as it was
    // given.
    bool loadInfo = options.loadInfo;
    WvnMusicCloudPicker::Options o;
    o.multiple = options.multiple;
    o.enableCheckLoadInfo = options.enableCheckLoadInfo;
    o.reDoLoadInfo = &loadInfo; // written only while this frame waits
    o.startSongs = std::move(options.startSongs);
    auto picking = WvnMusicCloudPicker::showSelectMusicCloudSong(std::move(stores), std::move(o));
    const auto songs = co_await picking;
    if (!songs)
        co_return std::nullopt;
    co_return SongPickResult{*songs, loadInfo};
}

} // namespace

SongPicker musicCloud(const AppStores &stores)
{
    return [over = WvnMusicCloudList::Stores::of(stores)](SongPickOptions options) {
        return pickMusicCloud(over, std::move(options));
    };
}

namespace {

QCoro::Task<std::optional<QList<SongEntity_c>>> pickLocalSongs(QPointer<LocalLibrary> library, bool multiple)
{
    SongPickOptions options;
    options.multiple = multiple;
    // The upload pages get songs alone, so the switch is off and the result's loadInfo is dropped
    // below.
    options.enableCheckLoadInfo = false;
    auto picking = LocalSongPicker::pick(library.data(), std::move(options));
    const auto result = co_await picking;
    if (!result)
        co_return std::nullopt;
    co_return result->songs;
}

} // namespace

LocalSongPickPort::Pick localSongs(const AppStores &stores)
{
    return [library = QPointer<LocalLibrary>(stores.library)](bool multiple) {
        return pickLocalSongs(library, multiple);
    };
}

} // namespace SongPickerBinds
