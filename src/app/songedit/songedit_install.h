#pragma once

#include "app/cloud/local_song_pick_port.h"
#include "app/songedit/song_editor.h"

#include <qcoro/qcorotask.h>

#include <optional>

struct AppStores;

// Installs the song editor's pickers and the video site's lookups, the details sheet
// ("详情") and the add menu's imports into the ports of the song list and the songs page.
void installSongEdit(const AppStores &stores);

// Other areas' pickers in the shapes the editor, the imports and the upload pages ask
// for; the application root binds them.
namespace SongPickerBinds {
// The music cloud's picker over the stores as a song picker (its information switch
// carried over).
SongPicker musicCloud(const AppStores &stores);
// The local picker for the upload pages: the chosen songs, none when closed.
LocalSongPickPort::Pick localSongs(const AppStores &stores);
} // namespace SongPickerBinds
