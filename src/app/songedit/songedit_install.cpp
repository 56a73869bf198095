#include "app/songedit/songedit_install.h"

#include "app/songedit/bili_part_choice.h"
#include "app/songedit/local_song_picker.h"
#include "app/songedit/song_details.h"
#include "app/songedit/song_import.h"
#include "quillon/util/async.h"
#include "store/playlists/song_list.h"

void installSongEdit()
{
    SongEditorPorts::get().pickLocal = &LocalSongPicker::pick;
    SongEditorPorts::get().pickPart = &BiliPartChoice::show;
    WvnSongListPorts::get().showSongInfo = [](SongEntity_c song) {
        detach(SongDetails::showSongInfo(std::move(song)), "SongDetails.show");
    };
    SongImport::installLeads();
}
