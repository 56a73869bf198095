#pragma once

#include "database/sql/entity_db_row.h"

#include <QStringList>

// The MD5 (hash1) and SHA-1 (hash2) of a local file's whole content, by its
// normalised path (one row per path).
class SongHashEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::SongHash;

    qint64 duration = -1;
    QString hash1;
    QString hash2;
    QString icon;
    QString path;
    qint64 size = -1; // below 1: no size recorded

    static SongHashEntityDB fromCreate(qint64 duration, std::optional<QString> hash1, std::optional<QString> hash2,
        const QString &icon, const QString &path, qint64 size);
    // duration, size, icon and the normalised path set; a digest only when given; info.data "".
    void updateData(qint64 duration, std::optional<QString> hash1, std::optional<QString> hash2, const QString &icon,
        const QString &path, qint64 size);

    // Normalises the caller's paths in place, then gives the row of each (or nothing), in one read.
    static DbRowEachOp<SongHashEntityDB> findByPath(QStringList &paths);
    // Rows whose hash1 equals the lower-cased MD5 or whose hash2 the lower-cased SHA-1,
    // in id order; none without a digest.
    static DbRowsOp<SongHashEntityDB> findByHash(std::optional<QString> md5, std::optional<QString> sha1);

    // {"id", "hash1", "hash2", "path", "info"}
    Json toJson() const;
    DbRawRow toRaw() const;
    static SongHashEntityDB fromRaw(const DbRawRow &r);
};

WVN_DB_ROW_EXTERN(SongHashEntityDB)
