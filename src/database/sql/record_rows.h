#pragma once

// Rows whose payload is a record's JSON text: playlists, the songs of a playlist,
// the history, WebDAV connections, cloud-lyric records and cloud-lyric texts.
// The decoded record stays with the row object, so a payload is decoded at most
// once per row object.

#include "database/sql/entity_db_row.h"

#include <QList>

struct PlaylistEntity_c;
struct SongEntity_c;
struct WebdavEntity_c;
struct LyricEntity_c;
struct LyricSrcEntity_c;

// A playlist without its songs, by pid; the access password is stored protected.
class PlaylistEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::Playlist;

    static PlaylistEntityDB fromCreate(const PlaylistEntity_c &record, qint64 pid);
    // Change time always; sync time (the given one, else now) with `sync`.
    void updateData(const PlaylistEntity_c &record, bool sync = false, std::optional<qint64> syncTime = std::nullopt);
    void syncData(const PlaylistEntity_c &record, std::optional<qint64> syncTime = std::nullopt);
    // The stored row of the pid (or a new one) with syncData; not written. Nothing when the read failed.
    static QCoro::Task<std::optional<PlaylistEntityDB>> syncGetDB(
        PlaylistEntity_c record, qint64 pid, std::optional<qint64> syncTime = std::nullopt);

    std::shared_ptr<const PlaylistEntity_c> data() const;
    static PlaylistEntityDB fromRaw(const DbRawRow &r);

private:
    DbDecoded<PlaylistEntity_c> m_data;
};

// The songs of a playlist, by its pid.
class SongEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::Song;

    static SongEntityDB fromCreate(const QList<SongEntity_c> &songs, qint64 pid, bool flushChangeTime = false,
        std::optional<qint64> syncTime = std::nullopt);
    // Change time when flushChangeTime; sync time when one is given.
    void updateData(const QList<SongEntity_c> &songs, bool flushChangeTime = false,
        std::optional<qint64> syncTime = std::nullopt);

    // Null when the payload is not a list of songs ("json 解析错误" logged).
    std::shared_ptr<const QList<SongEntity_c>> data() const;
    static SongEntityDB fromRaw(const DbRawRow &r);
    DbRawRow toRaw() const;

private:
    DbDecoded<QList<SongEntity_c>> m_data;
    // The songs' text as an update wrote it, handed to SQLite as it is (info.data is
    // then absent; the songs are kept in m_data).
    QByteArray m_written;
};

// One played song; ids come from the engine and grow in the order of insertion.
class HistorySongEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::HistorySong;

    void updateData(const SongEntity_c &song);
    // Rows newest first, at most `limit` when it is not negative.
    static DbRowsOp<HistorySongEntityDB> findNewestFirst(int limit = -1);

    // A payload that does not decode gives a song with every default.
    std::shared_ptr<const SongEntity_c> data() const;
    static HistorySongEntityDB fromRaw(const DbRawRow &r);

private:
    DbDecoded<SongEntity_c> m_data;
};

// A WebDAV connection, by its id on the service; the payload is stored protected.
class WebdavEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::Webdav;

    // Change and sync time (the given one, else now).
    void updateData(const WebdavEntity_c &record, std::optional<qint64> syncTime = std::nullopt);
    static QCoro::Task<std::optional<WebdavEntityDB>> syncGetDB(
        WebdavEntity_c record, qint64 id, std::optional<qint64> syncTime = std::nullopt);

    std::shared_ptr<const WebdavEntity_c> data() const;
    static WebdavEntityDB fromRaw(const DbRawRow &r);

private:
    DbDecoded<WebdavEntity_c> m_data;
};

// A cloud-lyric record without its text, by lrcid.
class LyricEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::Lyric;

    // No stamp: the last-modified time is the record's own.
    void updateData(const LyricEntity_c &record, std::optional<qint64> lastedTime = std::nullopt);

    std::shared_ptr<const LyricEntity_c> data() const;
    static LyricEntityDB fromRaw(const DbRawRow &r);

private:
    DbDecoded<LyricEntity_c> m_data;
};

// The parsed text of a cloud lyric, by lrcid.
class LyricSrcEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::LyricSrc;

    // Change and sync time (the given one, else now).
    void updateData(const LyricSrcEntity_c &lyric, std::optional<qint64> time = std::nullopt);
    static QCoro::Task<std::optional<LyricSrcEntityDB>> syncGetDB(
        LyricSrcEntity_c lyric, qint64 lrcid, std::optional<qint64> time = std::nullopt);

    // A payload that does not decode gives an empty lyric.
    std::shared_ptr<const LyricSrcEntity_c> data() const;
    static LyricSrcEntityDB fromRaw(const DbRawRow &r);

private:
    DbDecoded<LyricSrcEntity_c> m_data;
};

WVN_DB_ROW_EXTERN(PlaylistEntityDB)
WVN_DB_ROW_EXTERN(SongEntityDB)
WVN_DB_ROW_EXTERN(HistorySongEntityDB)
WVN_DB_ROW_EXTERN(WebdavEntityDB)
WVN_DB_ROW_EXTERN(LyricEntityDB)
WVN_DB_ROW_EXTERN(LyricSrcEntityDB)
