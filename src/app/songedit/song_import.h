#pragma once

#include "app/songedit/song_editor.h"
#include "store/playlists/song_list.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LocalLibrary;

// The one way songs come into an open playlist from a picker or an import: repeats
// within the batch and songs the list already holds are left out, the rest go to the
// top in the order given, the notice counts what was added, the list jumps to its top.
namespace SongImport {
// Prepends to `list` the songs of `songs` that neither it nor an earlier song of the
// batch holds (equal source lists); the number added.
qsizetype prepend(QList<SongEntity_c> &list, const QList<SongEntity_c> &songs);
// The notice's text: prefix, count, suffix.
QString notice(qsizetype added, const QString &prefix = QStringLiteral("『去重』成功添加"),
               const QString &suffix = QStringLiteral("首歌曲"));
// Puts the songs into the controller's list, shows the notice and scrolls to the top;
// the number added.
qsizetype intoList(WvnSongListStore &list, const QList<SongEntity_c> &songs,
                   const QString &prefix = QStringLiteral("『去重』成功添加"),
                   const QString &suffix = QStringLiteral("首歌曲"));

// A picker's result: the songs of what was chosen (empty when only folders were), none
// when it was closed or chose nothing.
using Picker = std::function<QCoro::Task<std::optional<QList<SongEntity_c>>>()>;
// The import of one picker into a list: SaveAndUpdate when songs were added, else None.
// The list is found again after the picker: one that went away meanwhile takes nothing.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> lead(QPointer<WvnSongListStore> list, Picker picker);

// The songs of chosen folder entries (a drive or WebDAV picker): files' songs in order.
QList<SongEntity_c> songsOfEntries(const QList<MyDirEntity_c> &entries);

// The add menu's imports, installed into the songs page's ports. The local one is always
// there; each drive's and the music cloud's appear once their picker is installed here.
struct Pickers {
    std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>()> webdav;
    std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>()> aliDrive;
    std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>()> baiduPan;
    SongPicker musicCloud;
    static Pickers &get();
};
// Puts the imports whose pickers exist into the songs page's add menu; the video site's
// batch import and favourites open their pages on `navigator`.
void installLeads(MyRoute_c *navigator, LocalLibrary *library = nullptr);
} // namespace SongImport
