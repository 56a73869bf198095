#pragma once

// Installs the song editor's pickers, the details sheet ("详情") and the add menu's
// imports into the ports of the song list and the songs page.
void installSongEdit();
