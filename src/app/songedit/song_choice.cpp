/*
 * Keeps an ordered list of chosen songs together with a count of marks per key, so that asking
 * whether a song is chosen needs no search. Each change to m_chosen must be matched in m_marks,
 * through mark or by clearing both. Songs without a key can enter with the start songs or
 * keepOnly; they are listed but never marked.
 */
#include "app/songedit/song_choice.h"

#include <QSet>

SongChoice::SongChoice(bool multiple, QList<SongEntity_c> startSongs, Key key)
    : m_multiple(multiple)
    , m_key(std::move(key))
    , m_chosen(std::move(startSongs))
{
    for (const SongEntity_c &s : std::as_const(m_chosen))
        mark(s, 1);
}

void SongChoice::mark(const SongEntity_c &song, int delta)
{
    const auto key = m_key(song);
    if (!key)
        return;
    // Counts are needed because start songs may share a key: two give 2, and removing one leaves
    // 1, so the key stays marked.
    const int n = m_marks.value(*key) + delta;
    if (n > 0)
        m_marks.insert(*key, n);
    else
        m_marks.remove(*key);
}

bool SongChoice::isChosen(const SongEntity_c &song) const
{
    const auto key = m_key(song);
    return key && isMarked(*key);
}

bool SongChoice::tap(const SongEntity_c &song)
{
    const auto key = m_key(song);
    if (!key)
        return false;
    const bool was = isMarked(*key);
    // Single choice: tapping the chosen song clears it, tapping another replaces it.
    if (!m_multiple) {
        m_chosen.clear();
        m_marks.clear();
        if (!was) {
            m_chosen << song;
            mark(song, 1);
        }
        return true;
    }
    if (!was) {
        m_chosen << song;
        mark(song, 1);
        return true;
    }
    for (qsizetype i = 0; i < m_chosen.size(); ++i)
        if (m_key(m_chosen[i]) == key) {
            // Only the first match goes, and the loop must stop here because the list has just
            // shrunk.
            removeAt(i);
            break;
        }
    return true;
}

QString SongChoice::allButtonText(int rowCount) const
{
    return allChosen(rowCount) ? QStringLiteral("取消全选") : QStringLiteral(" 全选 ");
}

QString SongChoice::countText() const
{
    return QStringLiteral("已选『%1』").arg(m_chosen.size());
}

void SongChoice::toggleAll(const QList<SongEntity_c> &rows)
{
    if (allChosen(int(rows.size()))) {
        m_chosen.clear();
        m_marks.clear();
        return;
    }
    chooseAll(rows);
}

void SongChoice::chooseAll(const QList<SongEntity_c> &rows)
{
    m_chosen.clear();
    m_marks.clear();
    // Songs without a key and repeats of a key are skipped, so fewer songs than rows may be
    // chosen.
    for (const SongEntity_c &s : rows)
        if (const auto key = m_key(s); key && !isMarked(*key)) {
            m_chosen << s;
            mark(s, 1);
        }
}

void SongChoice::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_chosen.size())
        return;
    mark(m_chosen.takeAt(index), -1);
}

void SongChoice::keepOnly(QList<SongEntity_c> remaining)
{
    m_chosen = std::move(remaining);
    // Rebuilt from zero, as the new list need not be a subset of the old one.
    m_marks.clear();
    for (const SongEntity_c &s : std::as_const(m_chosen))
        mark(s, 1);
}

std::optional<QList<SongEntity_c>> SongChoice::confirm() const
{
    if (m_chosen.isEmpty())
        return std::nullopt;
    return m_chosen;
}
