#pragma once

// Rows whose payload is a record's JSON text: playlists, the songs of a playlist,
// the history, WebDAV connections, cloud-lyric records and cloud-lyric texts.
// Each is generic over a codec (see DbRecordRow) so the row logic does not depend
// on the records; the concrete rows bind the records' own text readers and writers.

#include "database/sql/entity_db_row.h"
#include "database/sql/record_codecs.h"

// A playlist without its songs, by pid.
template<class Codec>
class PlaylistEntityDBT : public DbRecordRow<PlaylistEntityDBT<Codec>, DbCollectionId::Playlist, Codec> {
public:
    using Record = typename Codec::Record;

    static PlaylistEntityDBT fromCreate(const Record &record, qint64 pid)
    {
        PlaylistEntityDBT row;
        row.id = pid;
        row.updateData(record);
        return row;
    }
    // Change time always; sync time (the given one, else now) with `sync`.
    void updateData(const Record &record, bool sync = false, std::optional<qint64> syncTime = std::nullopt)
    {
        this->keep(record, sync, true, syncTime);
    }
    void syncData(const Record &record, std::optional<qint64> syncTime = std::nullopt)
    {
        updateData(record, true, syncTime);
    }
    // The stored row of the pid (or a new one) with syncData; not written.
    static QCoro::Task<PlaylistEntityDBT> syncGetDB(
        Record record, qint64 pid, std::optional<qint64> syncTime = std::nullopt)
    {
        PlaylistEntityDBT row = co_await dbRowOrNew<PlaylistEntityDBT>(pid);
        row.id = pid;
        row.syncData(record, syncTime);
        co_return row;
    }
};

// The songs of a playlist, by its pid; Record is the list of songs.
template<class Codec> class SongEntityDBT : public DbRecordRow<SongEntityDBT<Codec>, DbCollectionId::Song, Codec> {
public:
    using Record = typename Codec::Record;

    static SongEntityDBT fromCreate(
        const Record &songs, qint64 pid, bool flushChangeTime = false, std::optional<qint64> syncTime = std::nullopt)
    {
        SongEntityDBT row;
        row.id = pid;
        row.updateData(songs, flushChangeTime, syncTime);
        return row;
    }
    // Change time when flushChangeTime; sync time when one is given.
    void updateData(const Record &songs, bool flushChangeTime = false, std::optional<qint64> syncTime = std::nullopt)
    {
        this->keep(songs, syncTime.has_value(), flushChangeTime, syncTime);
    }
};

// One played song; ids come from the engine and grow in the order of insertion.
template<class Codec>
class HistorySongEntityDBT : public DbRecordRow<HistorySongEntityDBT<Codec>, DbCollectionId::HistorySong, Codec> {
public:
    using Record = typename Codec::Record;

    void updateData(const Record &song) { this->keep(song, false, true); }

    // Rows newest first, at most `limit` when it is not negative.
    static QCoro::Task<std::optional<QList<HistorySongEntityDBT>>> findNewestFirst(int limit = -1)
    {
        MyCollectionManager<HistorySongEntityDBT> manager;
        auto op = manager.find(DbFilter {}, DbOrder::IdDescending, limit);
        co_return co_await op;
    }
};

// A WebDAV connection, by its id on the service; the payload is stored protected.
template<class Codec>
class WebdavEntityDBT : public DbRecordRow<WebdavEntityDBT<Codec>, DbCollectionId::Webdav, Codec> {
public:
    using Record = typename Codec::Record;

    // Change and sync time (the given one, else now).
    void updateData(const Record &record, std::optional<qint64> syncTime = std::nullopt)
    {
        this->keep(record, true, true, syncTime);
    }
    static QCoro::Task<WebdavEntityDBT> syncGetDB(
        Record record, qint64 id, std::optional<qint64> syncTime = std::nullopt)
    {
        WebdavEntityDBT row = co_await dbRowOrNew<WebdavEntityDBT>(id);
        row.id = id;
        row.updateData(record, syncTime);
        co_return row;
    }
};

// A cloud-lyric record without its text, by lrcid.
template<class Codec> class LyricEntityDBT : public DbRecordRow<LyricEntityDBT<Codec>, DbCollectionId::Lyric, Codec> {
public:
    using Record = typename Codec::Record;

    // No stamp: the last-modified time is the record's own.
    void updateData(const Record &record, std::optional<qint64> lastedTime = std::nullopt)
    {
        Q_UNUSED(lastedTime)
        this->keep(record, false, false);
    }
};

// The parsed text of a cloud lyric, by lrcid.
template<class Codec>
class LyricSrcEntityDBT : public DbRecordRow<LyricSrcEntityDBT<Codec>, DbCollectionId::LyricSrc, Codec> {
public:
    using Record = typename Codec::Record;

    // Change and sync time (the given one, else now).
    void updateData(const Record &lyric, std::optional<qint64> time = std::nullopt)
    {
        this->keep(lyric, true, true, time);
    }
    static QCoro::Task<LyricSrcEntityDBT> syncGetDB(
        Record lyric, qint64 lrcid, std::optional<qint64> time = std::nullopt)
    {
        LyricSrcEntityDBT row = co_await dbRowOrNew<LyricSrcEntityDBT>(lrcid);
        row.id = lrcid;
        row.updateData(lyric, time);
        co_return row;
    }
};

using PlaylistEntityDB = PlaylistEntityDBT<PlaylistJsonCodec>;
using SongEntityDB = SongEntityDBT<SongListJsonCodec>;
using HistorySongEntityDB = HistorySongEntityDBT<SongJsonCodec>;
using WebdavEntityDB = WebdavEntityDBT<WebdavJsonCodec>;
using LyricEntityDB = LyricEntityDBT<LyricJsonCodec>;
using LyricSrcEntityDB = LyricSrcEntityDBT<LyricSrcJsonCodec>;
