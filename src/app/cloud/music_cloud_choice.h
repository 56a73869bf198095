#pragma once

#include "entity/music_cloud_entity.h"

#include <QSet>

#include <optional>

// The choice of the cloud song picker: one song or several, marks by file id, the
// chosen songs in the order chosen (start songs first, as given).
class MusicCloudChoice {
public:
    MusicCloudChoice(bool multiple, QList<SongEntity_c> startSongs);

    bool multiple() const { return m_multiple; }
    const QList<SongEntity_c> &chosen() const { return m_chosen; }
    bool isMarked(const QString &fileNameId) const { return m_marks.contains(fileNameId); }

    // A row tapped; the toast to show, if any.
    std::optional<QString> tap(const MusicCloudListItem_c &row);
    // " 全选 " or "取消全选" for a list of `rowCount` rows.
    bool allChosen(int rowCount) const { return !m_chosen.isEmpty() && m_chosen.size() == rowCount; }
    QString allButtonText(int rowCount) const { return allChosen(rowCount) ? QStringLiteral("取消全选") : QStringLiteral(" 全选 "); }
    void toggleAll(const QList<MusicCloudListItem_c> &rows);
    QString countText() const { return QStringLiteral("已选『%1』").arg(m_chosen.size()); }
    // The chosen-songs sheet dropped songs: `remaining` is what it still lists.
    void keepOnly(const QList<SongEntity_c> &remaining);
    // "确定": the chosen songs, none when nothing is chosen.
    std::optional<QList<SongEntity_c>> confirm() const;

    // The search rule: a field matches when it is not empty and, ignoring case, holds
    // the text or is held by it (both ways, so "a" matches a search for "ab").
    static bool fieldMatches(const QString &field, const QString &text);
    static QList<MusicCloudListItem_c> searchSongs(const QList<MusicCloudListItem_c> &rows, const QString &text);

private:
    static QString keyOf(const SongEntity_c &song);
    bool m_multiple;
    QList<SongEntity_c> m_chosen;
    QSet<QString> m_marks;
};
