#pragma once

#include "entity/song_entity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <utility>

// One grouping of the local songs: by folder, by artist or by album. Only which song
// (by sid) is filed under which name is stored, as a JSON object in a settings row;
// the category lists are rebuilt from it and the local-songs list.
class WvnSongsCategory_c {
public:
    enum class Kind { Folder, Artist, Album };

    WvnSongsCategory_c(qint64 singletionId, Kind kind);

    const qint64 singletionId;
    const Kind kind;

    // The stored part: a song's sid to the name it was filed under.
    const QHash<qint64, QString> &sidFloders() const { return m_sidFloders; }
    // Category names in the order they were made, and their songs: as filed by fileFrom
    // (or addSong) since the map last changed.
    const QStringList &names() const { return m_names; }
    QList<SongEntity_c> songsOf(const QString &name) const { return m_floders.value(name); }
    // The map in memory is the current one (read, reset or filed into since).
    bool isLoaded() const { return m_loaded; }

    // The name a song is filed under in this grouping (before splitting): the folder
    // given, the artist or the album without spaces; empty when it has none.
    QString keyOf(const SongEntity_c &song, const QString &folder) const;
    // The categories a key files a song in: an artist text under itself and under each
    // part between "/", "、" and ";"; any other key under itself.
    QStringList namesOfKey(const QString &key) const;

    // Appends a copy (a new sid in that list, append time now) unless, with
    // skipSameAudio, a song with the same audio sources is already there; the song's
    // own sid is then mapped to the name. True when a copy was appended.
    bool addSong(const SongEntity_c &song, const QString &name, bool skipSameAudio);
    // Maps each song's sid to its key; the category lists are then filed again, from the
    // map, by the next fileFrom. A scan files thousands of songs while no one looks at
    // the lists, so they are made when a page asks for them, as after a restart.
    void fileSongs(const QList<std::pair<SongEntity_c, QString>> &songsAndKeys);
    // The same for songs[i] under keys[i]; the songs are only read.
    void fileSongs(const QList<const SongEntity_c *> &songs, const QStringList &keys);
    // When the map changed since the lists were made, files every song of `songs` whose
    // sid is mapped, itself (its own sid, no copy), in list order, under the categories
    // of its key (see namesOfKey). Albums keep their songs in track order.
    void fileFrom(const QList<SongEntity_c> &songs);
    // Unmaps the sid; removes the first song of that sid from the category, and the
    // category when it is then empty.
    void removeSong(const SongEntity_c &song, const QString &name);

    // Writes the map into the settings row; awaited.
    QCoro::Task<bool> saveSidFloders();
    // Reads the map; the lists are made by the next fileFrom. False (logged SEVERE
    // "Json解析失败", the map left empty and not loaded) when the row holds no JSON object.
    QCoro::Task<bool> loadMap();
    // Reads the map, then files the given songs (fileFrom).
    QCoro::Task<bool> loadFloders(QList<SongEntity_c> songs);
    // Empties both maps and saves the empty map.
    QCoro::Task<bool> clear();
    // Empties both maps in memory; the stored map stays.
    void clearLoad();
    // Empties both maps in memory, to be saved with the next saveSidFloders.
    void reset()
    {
        clearLoad();
        m_dirty = true;
        m_loaded = true;
    }

    QString sidFlodersText() const;
    bool isDirty() const { return m_dirty; }

private:
    void fileUnder(const QList<const SongEntity_c *> &songs, const QStringList &keys, bool copies);
    void append(const QString &name, QList<SongEntity_c> songs, bool skipSameAudio, bool copies);
    static void sortByTrack(QList<SongEntity_c> &songs, qsizetype sortedBefore);

    QHash<qint64, QString> m_sidFloders;
    QStringList m_names;
    QHash<QString, QList<SongEntity_c>> m_floders;
    bool m_dirty = false; // the map differs from the stored one
    bool m_loaded = false;
    bool m_unfiled = false; // the map changed since the lists were made
};
