#pragma once

#include "app/songedit/song_choice.h"
#include "entity/music_cloud_entity.h"

#include <optional>

// The choice of the cloud song picker: the song pickers' choice over the cloud's rows,
// marked by file id.
class MusicCloudChoice {
public:
    MusicCloudChoice(bool multiple, QList<SongEntity_c> startSongs);

    bool multiple() const { return m_choice.multiple(); }
    const QList<SongEntity_c> &chosen() const { return m_choice.chosen(); }
    bool isMarked(const QString &fileNameId) const { return m_choice.isMarked(fileNameId); }

    // A row tapped; the toast to show, if any.
    std::optional<QString> tap(const MusicCloudListItem_c &row);
    // " 全选 " or "取消全选" for a list of `rowCount` rows.
    bool allChosen(int rowCount) const { return m_choice.allChosen(rowCount); }
    QString allButtonText(int rowCount) const { return m_choice.allButtonText(rowCount); }
    void toggleAll(const QList<MusicCloudListItem_c> &rows);
    QString countText() const { return m_choice.countText(); }
    // The chosen-songs sheet dropped songs: `remaining` is what it still lists.
    void keepOnly(const QList<SongEntity_c> &remaining) { m_choice.keepOnly(remaining); }
    // "确定": the chosen songs, none when nothing is chosen.
    std::optional<QList<SongEntity_c>> confirm() const { return m_choice.confirm(); }

    // The search rule: a field matches when it is not empty and, ignoring case, holds
    // the text or is held by it (both ways, so "a" matches a search for "ab").
    static bool fieldMatches(const QString &field, const QString &text);
    static QList<MusicCloudListItem_c> searchSongs(const QList<MusicCloudListItem_c> &rows, const QString &text);

private:
    SongChoice m_choice;
};
