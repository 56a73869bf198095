#pragma once

#include "cantrel/lyric_time_index.h"
#include "entity/lyric_entity.h"

#include <QString>

#include <optional>

// The choice being made in the lyric picker: the chosen lyric record and the binding
// the picker hands back on "确定". Both are the picker's own copies.
class LyricPickerState {
public:
    enum class ShowType_e { Mine, Search };
    enum class PanelButton_e { None, Enable, Disable };

    static constexpr int searchMaxLength = 50;
    static constexpr int searchCutLength = 45;

    LyricPickerState(const SongLyricSrc_c &binding, const QString &searchText);

    ShowType_e selectShowType = ShowType_e::Search;
    LyricEntity_c selectLyric;
    SongLyricSrc_c selectSrc;
    QString searchStr;
    bool selectLyricLoaded = false; // the text of selectLyric is loaded

    // Cut to its first 45 characters when longer than 50.
    static QString cutSearch(const QString &text);

    // The item is the chosen one.
    bool fun_select(const LyricEntity_c &item) const;
    // Choose an item; none disables lyrics; the chosen item again clears the choice.
    // Every binding made here has no offset.
    void fun_onItemTap(const std::optional<LyricEntity_c> &item);

    // The "已选" panel: its line, its button and whether its menu row shows.
    QString panelText() const;
    PanelButton_e panelButton() const;
    bool hasMenuRow() const { return selectLyric.lrcid >= 1; }
    // "调整时间 " and the binding's offset with one decimal.
    QString offsetButtonText() const;
    // A report of the use goes to the service on "确定".
    bool reportsUse() const { return selectLyric.lrcid > 0 && selectLyric.type != 101; }
};

// The per-song offset sheet's state: a copy of the binding being edited and the preview's
// current line, which follows the player's position with that offset.
class LyricOffsetEditor {
public:
    LyricOffsetEditor(LyricSrcEntity_c lyric, SongLyricSrc_c binding);

    const LyricSrcEntity_c &lyric() const { return m_lyric; }
    const SongLyricSrc_c &itemSrc() const { return m_itemSrc; }
    double offset() const { return m_itemSrc.info->offset.value_or(0); }
    int slrcIndex() const { return m_slrcIndex; }

    // Steps the offset (no bound); none clears it.
    void stepOffset(double delta);
    void clearOffset();
    // "提前" above 0, "延后" below, nothing at 0.
    QString caption() const;
    // The value with one decimal and " 秒".
    QString valueText() const;

    // The preview's current line for a position in seconds; a changed line, or none.
    std::optional<int> lineAt(double position);
    // Moves the current line; the line it moved from, or none when it did not move.
    std::optional<int> set_slrcIndex_byIndex(int index);

    void save() { m_isSave = true; }
    // The edited binding when "确定" was chosen, else none; the sheet's result.
    std::optional<SongLyricSrc_c> result() const;

private:
    LyricSrcEntity_c m_lyric;
    LyricTimeIndex m_times;
    SongLyricSrc_c m_itemSrc;
    int m_slrcIndex = 0;
    bool m_isSave = false;
};
