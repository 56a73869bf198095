/*
 * Adapts cloud rows to the song pickers' shared choice: a row is turned into a song, and songs are
 * told apart by the text of their first source. Rows that give no song, such as directories, are
 * refused when tapped and skipped when all are chosen. The search is a plain filter over rows and
 * leaves the choice as it is.
 */
#include "app/cloud/music_cloud_choice.h"

namespace {
// the file id: a start song's source may carry other details than the row's
std::optional<QString> cloudChoiceKey(const SongEntity_c &song)
{
    if (song.audio.isEmpty())
        return std::nullopt;
    return song.audio.first().src;
}
} // namespace

MusicCloudChoice::MusicCloudChoice(bool multiple, QList<SongEntity_c> startSongs)
    : m_choice(multiple, std::move(startSongs), &cloudChoiceKey)
{
}

std::optional<QString> MusicCloudChoice::tap(const MusicCloudListItem_c &row)
{
    const auto song = row.toSong();
    if (!song)
        return QStringLiteral("不可选择这一项");
    m_choice.tap(*song);
    return std::nullopt;
}

void MusicCloudChoice::toggleAll(const QList<MusicCloudListItem_c> &rows)
{
    QList<SongEntity_c> songs;
    songs.reserve(rows.size());
    for (const MusicCloudListItem_c &r : rows)
        if (const auto song = r.toSong())
            songs << *song;
    // the count of rows decides: a directory row among them keeps " 全选 " offered
    if (m_choice.allChosen(int(rows.size())))
        m_choice.keepOnly({});
    else
        m_choice.chooseAll(songs);
}

bool MusicCloudChoice::fieldMatches(const QString &field, const QString &text)
{
    if (field.isEmpty())
        return false;
    return field.contains(text, Qt::CaseInsensitive) || text.contains(field, Qt::CaseInsensitive);
}

QList<MusicCloudListItem_c> MusicCloudChoice::searchSongs(const QList<MusicCloudListItem_c> &rows, const QString &text)
{
    // Handled apart because an empty text is contained in every string: the loop would still drop
    // a row whose name and artist are both empty.
    if (text.isEmpty())
        return rows;
    QList<MusicCloudListItem_c> out;
    for (const MusicCloudListItem_c &r : rows) {
        const bool hit = r.file ? (fieldMatches(r.file->info.name, text) || fieldMatches(r.file->info.artist, text))
                                : fieldMatches(r.dirName, text);
        if (hit)
            out << r;
    }
    return out;
}
