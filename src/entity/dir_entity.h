#pragma once

#include "entity/song_entity.h"
#include "quillon/util/src_image.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The kind of an entry of a folder listing. Nothing produces the middle member;
// a file is index > 1, anything but a folder index > 0.
enum class MyDirType_e { Dir = 0, Link = 1, File = 2 };

// One entry of a folder listing of the local disks or of an outside source.
struct MyDirEntity_c {
    QString entryId; // where it lives at its source; a root is "/", "root" or ""
    QString name;    // a root is "根目录"
    MyDirType_e kind = MyDirType_e::File;
    std::optional<double> scrollOffset; // the list's offset when this folder was opened
    std::optional<MySrcImage_c> icon;   // the entry's own picture, before the song's cover
    std::optional<SongEntity_c> song;
    // a folder's entries and songs once loaded; shared, so copies of a row stay light
    std::shared_ptr<QList<MyDirEntity_c>> children;
    std::shared_ptr<QList<SongEntity_c>> songs;

    static const QString rootName; // "根目录"

    bool isFile() const { return int(kind) > 1; }
    bool isDir() const { return int(kind) == 0; }

    // Folders first (then the middle kind, then files); names of one kind in natural
    // order: digit runs as numbers, letters without case, Chinese by pinyin. Stable.
    static QList<MyDirEntity_c> sortList(QList<MyDirEntity_c> entries);
    static int compare(const MyDirEntity_c &a, const MyDirEntity_c &b);

    // The row's count tag: "n" songs when all m entries are songs, else "n/m"; none
    // until the folder is loaded.
    std::optional<QString> countTag() const;

    // Entries whose name (without a song) or song name or artist (with one) holds the
    // keyword or is held by it, without case; all entries for an empty keyword.
    static QList<MyDirEntity_c> searchSongs(const QList<MyDirEntity_c> &entries, const QString &keyword);
    // The songs of the selected entries that can be downloaded, in the given order.
    static QList<SongEntity_c> downloadable(const QList<MyDirEntity_c> &selected);
};
