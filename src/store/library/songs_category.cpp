#include "store/library/songs_category.h"

#include "entity/playlist_entity.h"
#include "entity/record_json.h"
#include "quillon/util/json.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/logger.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

QString withoutSpaces(const QString &text)
{
    // most names have no space: they are shared, not copied
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace

WvnSongsCategory_c::WvnSongsCategory_c(qint64 id, Kind k)
    : singletionId(id)
    , kind(k)
{
}

QString WvnSongsCategory_c::keyOf(const SongEntity_c &song, const QString &folder) const
{
    switch (kind) {
    case Kind::Folder: return folder;
    case Kind::Artist: return withoutSpaces(song.artist);
    case Kind::Album: return song.info.album ? withoutSpaces(*song.info.album) : QString();
    }
    return {};
}

QStringList WvnSongsCategory_c::namesOfKey(const QString &key) const
{
    if (key.isEmpty())
        return {};
    QStringList names{key};
    if (kind != Kind::Artist)
        return names;
    static const QRegularExpression separators(QStringLiteral("[/、;]"));
    for (const QString &part : key.split(separators, Qt::SkipEmptyParts))
        if (!names.contains(part))
            names << part;
    return names;
}

void WvnSongsCategory_c::append(const QString &name, QList<SongEntity_c> songs, bool skipSameAudio, bool copies)
{
    auto it = m_floders.find(name);
    if (it == m_floders.end()) {
        it = m_floders.insert(name, {});
        m_names << name;
    }
    const qsizetype before = it->size();
    if (copies)
        PlaylistEntity_c::cAddSongs(*it, songs, skipSameAudio);
    else if (it->isEmpty())
        *it = std::move(songs); // taken whole: no song moved
    else
        it->append(std::move(songs));
    if (kind == Kind::Album)
        sortByTrack(*it, before);
}

void WvnSongsCategory_c::sortByTrack(QList<SongEntity_c> &songs, qsizetype sortedBefore)
{
    // songs without a track number after the numbered ones, in the order they came
    const auto byTrack = [](const SongEntity_c &a, const SongEntity_c &b) {
        if (!a.info.track || !b.info.track)
            return a.info.track.has_value() && !b.info.track.has_value();
        return *a.info.track < *b.info.track;
    };
    // the songs before `sortedBefore` are in order already: only the new ones are sorted,
    // then merged in (a scan appends to an album a chunk at a time)
    const auto &view = std::as_const(songs);
    if (std::is_sorted(view.begin() + std::max<qsizetype>(sortedBefore - 1, 0), view.end(), byTrack))
        return;
    const auto middle = songs.begin() + sortedBefore;
    std::stable_sort(middle, songs.end(), byTrack);
    std::inplace_merge(songs.begin(), middle, songs.end(), byTrack);
}

bool WvnSongsCategory_c::addSong(const SongEntity_c &song, const QString &name, bool skipSameAudio)
{
    auto it = m_floders.constFind(name);
    const qsizetype before = it == m_floders.constEnd() ? 0 : it->size();
    append(name, {song}, skipSameAudio, true);
    if (m_floders.value(name).size() == before)
        return false;
    m_sidFloders.insert(song.sid, name);
    m_dirty = true;
    return true;
}

void WvnSongsCategory_c::fileUnder(const QList<const SongEntity_c *> &songs, const QStringList &keys, bool copies)
{
    // one append per category and per kind of name, in the order the names first appear;
    // a song is copied once for each name, the copy being the one the category keeps
    std::map<std::pair<QString, bool>, QList<SongEntity_c>> groups;
    QList<std::pair<QString, bool>> order;
    // each group's list is made at its size: one grown a song at a time moves the songs
    // it holds, and each move of a song allocates
    QList<QStringList> namesOf;
    namesOf.reserve(songs.size());
    std::map<std::pair<QString, bool>, qsizetype> sizes;
    for (qsizetype k = 0; k < songs.size(); ++k) {
        namesOf << namesOfKey(keys[k]);
        const QStringList &names = namesOf.back();
        for (qsizetype i = 0; i < names.size(); ++i)
            ++sizes[{names[i], i > 0}];
    }
    for (qsizetype k = 0; k < songs.size(); ++k) {
        const QStringList &names = namesOf[k];
        for (qsizetype i = 0; i < names.size(); ++i) {
            const std::pair<QString, bool> group{names[i], i > 0};
            auto &list = groups[group];
            if (list.isEmpty()) {
                order << group;
                list.reserve(sizes[group]);
            }
            list << *songs[k];
        }
    }
    // the parts of a text skip songs of the same audio; rebuilt lists hold every song once anyway
    for (const auto &group : order)
        append(group.first, std::move(groups[group]), group.second, copies);
}

void WvnSongsCategory_c::fileSongs(const QList<std::pair<SongEntity_c, QString>> &songsAndKeys)
{
    QList<const SongEntity_c *> songs;
    QStringList keys;
    songs.reserve(songsAndKeys.size());
    keys.reserve(songsAndKeys.size());
    for (const auto &[song, key] : songsAndKeys) {
        songs << &song;
        keys << key;
    }
    fileSongs(songs, keys);
}

void WvnSongsCategory_c::fileSongs(const QList<const SongEntity_c *> &songs, const QStringList &keys)
{
    m_loaded = true;
    bool mapped = false;
    for (qsizetype k = 0; k < songs.size(); ++k) {
        if (keys[k].isEmpty())
            continue;
        m_sidFloders.insert(songs[k]->sid, keys[k]);
        mapped = true;
    }
    if (!mapped)
        return;
    m_dirty = true;
    // the lists go now rather than hold a copy of each song until the next fileFrom
    m_unfiled = true;
    m_floders.clear();
    m_names.clear();
}

void WvnSongsCategory_c::fileFrom(const QList<SongEntity_c> &songs)
{
    if (!m_unfiled)
        return;
    m_unfiled = false;
    m_floders.clear();
    m_names.clear();
    // the songs themselves, as a reload files them: one record per song, whatever lists it
    QList<const SongEntity_c *> mapped;
    QStringList keys;
    for (const SongEntity_c &song : songs) {
        const auto it = m_sidFloders.constFind(song.sid);
        if (it != m_sidFloders.cend()) {
            mapped << &song;
            keys << *it;
        }
    }
    fileUnder(mapped, keys, false);
}

void WvnSongsCategory_c::removeSong(const SongEntity_c &song, const QString &name)
{
    if (m_sidFloders.remove(song.sid) > 0)
        m_dirty = true;
    auto it = m_floders.find(name);
    if (it == m_floders.end())
        return;
    for (qsizetype i = 0; i < it->size(); ++i) {
        if ((*it)[i].sid == song.sid) {
            it->removeAt(i);
            break;
        }
    }
    if (it->isEmpty()) {
        m_floders.erase(it);
        m_names.removeOne(name);
    }
}

namespace {

// {"sid":"name",…} by rising sid, as one JSON object; written piece by piece, since an
// ordered JSON object looks every new key up among the ones before it
QString sidFlodersTextOf(const QHash<qint64, QString> &sidFloders)
{
    std::vector<std::pair<qint64, const QString *>> sorted;
    sorted.reserve(size_t(sidFloders.size()));
    for (auto it = sidFloders.cbegin(); it != sidFloders.cend(); ++it)
        sorted.emplace_back(it.key(), &it.value());
    std::sort(sorted.begin(), sorted.end());
    QByteArray text;
    text.reserve(qsizetype(sorted.size()) * 32 + 2);
    text.append('{');
    for (const auto &[sid, name] : sorted) {
        if (text.size() > 1)
            text.append(',');
        text.append('"').append(QByteArray::number(sid)).append("\":", 2);
        JsonHelper::appendString(text, *name);
    }
    text.append('}');
    return QString::fromUtf8(text);
}

} // namespace

QString WvnSongsCategory_c::sidFlodersText() const
{
    return sidFlodersTextOf(m_sidFloders);
}

QCoro::Task<bool> WvnSongsCategory_c::saveSidFloders()
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return false;
    auto writing = QtConcurrent::run([map = m_sidFloders] { return sidFlodersTextOf(map); });
    const QString text = co_await writing;
    auto write = rows->setRow(singletionId, text);
    const bool ok = co_await write;
    if (ok)
        m_dirty = false;
    co_return ok;
}

QCoro::Task<bool> WvnSongsCategory_c::loadFloders(QList<SongEntity_c> songs)
{
    auto loading = loadMap();
    const bool ok = co_await loading;
    fileFrom(songs);
    co_return ok;
}

QCoro::Task<bool> WvnSongsCategory_c::loadMap()
{
    clearLoad();
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    std::optional<QString> text;
    if (rows) {
        auto read = rows->getRow(singletionId);
        text = co_await read;
    }
    if (!text) {
        m_dirty = false;
        m_loaded = true;
        co_return true;
    }
    try {
        const Json map = RecordJson::parseObject(*text);
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool ok = false;
            const qint64 sid = QString::fromStdString(it.key()).toLongLong(&ok);
            if (ok)
                m_sidFloders.insert(sid, JsonHelper::toText(it.value()));
        }
    } catch (const std::exception &e) {
        m_sidFloders.clear();
        MyLogger::global().severe(MyLogItem(QStringLiteral("Json解析失败"), {EntityLog::what(e), *text}));
        co_return false;
    }
    m_dirty = false;
    m_loaded = true;
    m_unfiled = true;
    co_return true;
}

QCoro::Task<bool> WvnSongsCategory_c::clear()
{
    clearLoad();
    m_sidFloders.clear();
    m_dirty = true;
    auto saving = saveSidFloders();
    co_return co_await saving;
}

void WvnSongsCategory_c::clearLoad()
{
    m_sidFloders.clear();
    m_floders.clear();
    m_names.clear();
    m_loaded = false;
    m_unfiled = false;
}
