#pragma once

#include "entity/song_entity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The choice of a song picker (local songs, the music cloud): one song or several,
// the chosen songs in the order chosen (start songs first, as given), each marked by
// its picker's key, so a start song carrying other details than its row still matches.
class SongChoice {
public:
    // A song's mark key; none for a song that cannot be chosen.
    using Key = std::function<std::optional<QString>(const SongEntity_c &)>;

    SongChoice(bool multiple, QList<SongEntity_c> startSongs, Key key);

    bool multiple() const { return m_multiple; }
    const QList<SongEntity_c> &chosen() const { return m_chosen; }
    bool isMarked(const QString &key) const { return m_marks.value(key) > 0; }
    bool isChosen(const SongEntity_c &song) const;

    // A song tapped. Several: let go when marked, else chosen at the end. One: it
    // alone, or nothing when it was the one. False (nothing changes) without a key.
    bool tap(const SongEntity_c &song);
    // " 全选 " or "取消全选" over a list of `rowCount` rows.
    bool allChosen(int rowCount) const { return !m_chosen.isEmpty() && m_chosen.size() == rowCount; }
    QString allButtonText(int rowCount) const;
    QString countText() const;
    // Every row that has a key, each key once, in row order, in place of the choice.
    void chooseAll(const QList<SongEntity_c> &rows);
    // All rows chosen: none; else chooseAll.
    void toggleAll(const QList<SongEntity_c> &rows);
    // The chosen list's removal; a song chosen twice keeps its mark while one is left.
    void removeAt(qsizetype index);
    // The chosen list reduced to `remaining`.
    void keepOnly(QList<SongEntity_c> remaining);
    // "确定": the chosen songs, none when nothing is chosen.
    std::optional<QList<SongEntity_c>> confirm() const;

private:
    void mark(const SongEntity_c &song, int delta);

    bool m_multiple;
    Key m_key;
    QList<SongEntity_c> m_chosen;
    QHash<QString, int> m_marks; // key → how often it is chosen
};
