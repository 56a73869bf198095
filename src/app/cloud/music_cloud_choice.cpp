#include "app/cloud/music_cloud_choice.h"

MusicCloudChoice::MusicCloudChoice(bool multiple, QList<SongEntity_c> startSongs)
    : m_multiple(multiple)
    , m_chosen(std::move(startSongs))
{
    for (const SongEntity_c &s : std::as_const(m_chosen))
        if (!s.audio.isEmpty())
            m_marks.insert(s.audio.first().src);
}

QString MusicCloudChoice::keyOf(const SongEntity_c &song)
{
    return song.audio.isEmpty() ? QString() : song.audio.first().src;
}

std::optional<QString> MusicCloudChoice::tap(const MusicCloudListItem_c &row)
{
    if (row.type != MusicCloudListItemType_e::FileItem || !row.file)
        return QStringLiteral("不可选择这一项");
    const QString id = row.file->fileNameId;
    if (m_multiple) {
        if (m_marks.remove(id)) {
            // by the file id: a start song's source may carry other details than the row's
            for (qsizetype i = 0; i < m_chosen.size(); ++i)
                if (keyOf(m_chosen[i]) == id) {
                    m_chosen.removeAt(i);
                    break;
                }
        } else {
            m_marks.insert(id);
            m_chosen << row.file->toSong();
        }
        return std::nullopt;
    }
    const bool was = m_marks.contains(id);
    m_marks.clear();
    m_chosen.clear();
    if (!was) {
        m_marks.insert(id);
        m_chosen << row.file->toSong();
    }
    return std::nullopt;
}

void MusicCloudChoice::toggleAll(const QList<MusicCloudListItem_c> &rows)
{
    const bool clear = allChosen(int(rows.size()));
    m_marks.clear();
    m_chosen.clear();
    if (clear)
        return;
    for (const MusicCloudListItem_c &r : rows)
        if (r.file && !m_marks.contains(r.file->fileNameId)) {
            m_marks.insert(r.file->fileNameId);
            m_chosen << r.file->toSong();
        }
}

void MusicCloudChoice::keepOnly(const QList<SongEntity_c> &remaining)
{
    m_chosen = remaining;
    m_marks.clear();
    for (const SongEntity_c &s : remaining)
        m_marks.insert(keyOf(s));
}

std::optional<QList<SongEntity_c>> MusicCloudChoice::confirm() const
{
    if (m_chosen.isEmpty())
        return std::nullopt;
    return m_chosen;
}

bool MusicCloudChoice::fieldMatches(const QString &field, const QString &text)
{
    if (field.isEmpty())
        return false;
    return field.contains(text, Qt::CaseInsensitive) || text.contains(field, Qt::CaseInsensitive);
}

QList<MusicCloudListItem_c> MusicCloudChoice::searchSongs(const QList<MusicCloudListItem_c> &rows, const QString &text)
{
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
