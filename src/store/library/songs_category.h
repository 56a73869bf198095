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
    // Category names in the order they were made, and their songs.
    const QStringList &names() const { return m_names; }
    QList<SongEntity_c> songsOf(const QString &name) const { return m_floders.value(name); }
    bool isLoaded() const { return !m_floders.isEmpty(); }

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
    // Files songs under their keys (see namesOfKey), each song itself (its own sid, no
    // copy); the sid is mapped to the key, so a reload files the song under the same
    // categories again. Albums keep their songs in track order.
    void fileSongs(const QList<std::pair<SongEntity_c, QString>> &songsAndKeys);
    // The same for songs[i] under keys[i]; the songs are only read (each category copies
    // a song once, into the lists it keeps).
    void fileSongs(const QList<const SongEntity_c *> &songs, const QStringList &keys);
    // Unmaps the sid; removes the first song of that sid from the category, and the
    // category when it is then empty.
    void removeSong(const SongEntity_c &song, const QString &name);

    // Writes the map into the settings row; awaited.
    QCoro::Task<bool> saveSidFloders();
    // Reads the map and files each given song (itself, no copy) under the categories of
    // its mapped key, in list order. False (logged SEVERE "Json解析失败") when the row
    // holds no JSON object.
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
};
