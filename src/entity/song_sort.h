#pragma once

#include "entity/song_entity.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The direction of a song list's sort; stored as Desc 1, Asc 2.
enum class MySortOrder_e { Desc, Asc };

// The key of a song list's sort; stored codes in WvnSongSort::toCode.
enum class WvnLocalFileSortType_e { Name, Artist, CreatedTime, ChangedTime, AppendTime, Size, FileName, Rand };

class WvnSongSort {
public:
    static int toCode(MySortOrder_e order);
    static std::optional<MySortOrder_e> orderOf(qint64 code);
    static int toCode(WvnLocalFileSortType_e type);
    static std::optional<WvnLocalFileSortType_e> typeOf(qint64 code);
    static QString logName(MySortOrder_e order);         // "MySortOrder_e.Asc"
    static QString logName(WvnLocalFileSortType_e type); // "WvnLocalFileSortType_e.Name"

    // Sorts the list in place: stably by the key (Desc the exact reverse order of Asc
    // among unequal keys), or shuffled uniformly for Rand.
    static void sortSongs(QList<SongEntity_c> &list, WvnLocalFileSortType_e type,
                          MySortOrder_e order = MySortOrder_e::Asc);
    // The same sort as positions: the list's i-th song in sorted order is list[order[i]].
    // It only reads the list, so a worker may compute it from a copy that shares the
    // songs. Not for Rand (empty).
    static std::vector<qsizetype> sortedOrder(const QList<SongEntity_c> &list, WvnLocalFileSortType_e type,
                                              MySortOrder_e order = MySortOrder_e::Asc);
    // Puts the list in that order: each song moved once when the list is not shared.
    static void applyOrder(QList<SongEntity_c> &list, const std::vector<qsizetype> &order);
    // Copies of the songs in that order (the copies are made side by side).
    static QList<SongEntity_c> inOrder(const QList<SongEntity_c> &list, const std::vector<qsizetype> &order);
    // Builds what the keys of a sort by text need (the pinyin of Han characters takes a
    // while the first time), so that a sort to come does not wait for it. For a worker.
    static void prepareTextKeys();

    // The file name a song's first audio source gives, by the source's kind; none for
    // kinds without one (a song then sorts by its name).
    static std::optional<QString> fileNameOf(const SongEntity_c &song);
};
