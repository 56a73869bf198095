/*
 * Keeps the digests and size of local files and finds them again by path or digest. Writing a row
 * and looking one up by path both run the path through the same normalisation, which is what lets
 * the search key match the stored text. toRaw and fromRaw carry the row's own columns by position.
 */
#include "database/sql/song_hash.h"

#include "quillon/util/global_util.h"
#include "quillon/util/json.h"

WVN_DB_ROW_INSTANTIATE(SongHashEntityDB)

SongHashEntityDB SongHashEntityDB::fromCreate(qint64 duration, std::optional<QString> hash1,
    std::optional<QString> hash2, const QString &icon, const QString &path, qint64 size)
{
    SongHashEntityDB row;
    row.updateData(duration, std::move(hash1), std::move(hash2), icon, path, size);
    return row;
}

void SongHashEntityDB::updateData(qint64 duration_, std::optional<QString> hash1_, std::optional<QString> hash2_,
    const QString &icon_, const QString &path_, qint64 size_)
{
    duration = duration_;
    size = size_;
    // An absent digest leaves the old one standing, so a call that brings only one kind does not
    // wipe the other.
    if (hash1_)
        hash1 = *hash1_;
    if (hash2_)
        hash2 = *hash2_;
    icon = icon_;
    path = MyGlobalUtil_c::toUnixStandardPath(path_);
    info.data = QString();
}

DbRowEachOp<SongHashEntityDB> SongHashEntityDB::findByPath(QStringList &paths)
{
    // the caller goes on with the normalised paths
    QList<DbValue> keys;
    keys.reserve(paths.size());
    for (QString &p : paths) {
        p = MyGlobalUtil_c::toUnixStandardPath(p);
        keys.push_back(p);
    }
    // an empty list reads nothing
    return MyCollectionManager<SongHashEntityDB>().findEach("path", std::move(keys));
}

DbRowsOp<SongHashEntityDB> SongHashEntityDB::findByHash(std::optional<QString> md5, std::optional<QString> sha1)
{
    return MyCollectionManager<SongHashEntityDB>().findMatching(keyOrDigestFilter({}, std::nullopt, md5, sha1));
}

Json SongHashEntityDB::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["hash1"] = hash1;
    j["hash2"] = hash2;
    j["path"] = path;
    j["info"] = JsonHelper::dump(info.toJson());
    return j;
}

DbRawRow SongHashEntityDB::toRaw() const
{
    // The order here is the index order fromRaw reads; a new column must go into both at the same
    // place.
    return DbRawRow::of(id, info, {duration, hash1, hash2, icon, path, size});
}

SongHashEntityDB SongHashEntityDB::fromRaw(const DbRawRow &r)
{
    SongHashEntityDB row;
    row.readRaw(r);
    row.duration = dbInt(r.cols[0], -1);
    row.hash1 = dbText(r.cols[1]);
    row.hash2 = dbText(r.cols[2]);
    row.icon = dbText(r.cols[3]);
    row.path = dbText(r.cols[4]);
    row.size = dbInt(r.cols[5], -1);
    return row;
}
