/*
 * Holds the state behind choosing a song's lyric and tuning its time offset, with no drawing,
 * storage or network calls. A tap replaces the chosen record and the binding together, and the
 * panel's text and button are worked out from those two when asked. The offset editor changes its
 * own binding, looks lines up with that offset, and hands the binding out only after save().
 */
#include "store/lyric/lyric_picker.h"

#include <cmath>

namespace {

SongLyricSrc_c bindingOf(QString text, MySrcType_e kind)
{
    return SongLyricSrc_c(std::move(text), SongAppendLyricInfo_c(kind));
}

LyricEntity_c emptyRecord()
{
    return LyricEntity_c();
}

// One decimal, "-0.0" never shown.
QString oneDecimal(double v)
{
    // Rounding -0.04 gives negative zero, which compares equal to 0 and is replaced by plain 0.0,
    // so the text is "0.0".
    const double r = std::round(v * 10) / 10;
    return QString::number(r == 0 ? 0.0 : r, 'f', 1);
}

} // namespace

// ---------------------------------------------------------------- the picker

LyricPickerState::LyricPickerState(const SongLyricSrc_c &binding, const QString &searchText)
    : selectSrc(binding.copyWith())
    , searchStr(cutSearch(searchText))
{
    bool ok = false;
    const qint64 id = binding.src.toLongLong(&ok);
    // A src that is no whole number gives -1, below the 1 from which the panel counts a record as
    // chosen.
    selectLyric.lrcid = ok ? id : -1;
    selectLyric.type = 200;
    const MySrcType_e kind = binding.info->type;
    if (kind == MySrcType_e::Local || kind == MySrcType_e::LocalCache) {
        selectLyric.type = 101;
        selectLyric.src_info.src_position = binding.src;
    }
}

QString LyricPickerState::cutSearch(const QString &text)
{
    return text.size() > searchMaxLength ? text.left(searchCutLength) : text;
}

bool LyricPickerState::fun_select(const LyricEntity_c &item) const
{
    return item.type == selectLyric.type && item.lrcid == selectLyric.lrcid;
}

void LyricPickerState::fun_onItemTap(const std::optional<LyricEntity_c> &item)
{
    // Cleared before the early returns, so an emptied choice doesn't keep the loaded mark of the
    // record before it.
    selectLyricLoaded = false;
    if (!item) {
        selectLyric = emptyRecord();
        selectSrc = bindingOf(QString(), MySrcType_e::Disable);
        return;
    }
    if (item->lrcid == selectLyric.lrcid) {
        selectLyric = emptyRecord();
        selectSrc = bindingOf(QString(), MySrcType_e::Undefined);
        return;
    }
    selectLyric = *item;
    selectLyricLoaded = item->srcAvailable;
    // Types without a case below keep this Undefined binding and its empty src, though the record
    // itself stays chosen.
    selectSrc = bindingOf(QString(), MySrcType_e::Undefined);
    switch (item->type) {
    case 101:
        selectSrc = bindingOf(item->src_info.src_position.value_or(QString()), MySrcType_e::Local);
        break;
    case 200:
    case -1:
        selectSrc = bindingOf(QString::number(item->lrcid), MySrcType_e::MyId);
        break;
    default:
        break;
    }
}

QString LyricPickerState::panelText() const
{
    if (selectLyric.lrcid < 1) {
        return selectSrc.info->type == MySrcType_e::Disable
            ? QStringLiteral("『已禁用歌词』播放时不加载任何歌词")
            : QStringLiteral("『未选择歌词』尝试内置、外置、自动匹配歌词");
    }
    return selectLyric.name.isEmpty() ? QString::number(selectLyric.lrcid) : selectLyric.name;
}

LyricPickerState::PanelButton_e LyricPickerState::panelButton() const
{
    if (selectSrc.info->type == MySrcType_e::Disable)
        return PanelButton_e::Enable;
    return selectLyric.lrcid < 1 ? PanelButton_e::Disable : PanelButton_e::None;
}

QString LyricPickerState::offsetButtonText() const
{
    return QStringLiteral("调整时间 ") + oneDecimal(selectSrc.info->offset.value_or(0));
}

// ---------------------------------------------------------------- the offset sheet

LyricOffsetEditor::LyricOffsetEditor(LyricSrcEntity_c lyric, SongLyricSrc_c binding)
    : m_lyric(std::move(lyric))
    , m_times(m_lyric.lrc)
    , m_itemSrc(std::move(binding))
{
    if (m_lyric.lrc.isEmpty())
        m_slrcIndex = -1;
}

void LyricOffsetEditor::stepOffset(double delta)
{
    // the shown value is what the step starts from
    const double shown = std::round(offset() * 10) / 10;
    // With 0.26 stored the sheet shows 0.3, so a step of 0.1 stores 0.4. The second rounding drops
    // the binary residue of sums such as 0.1 + 0.2, which could build up over many steps.
    m_itemSrc.info->offset = std::round((shown + delta) * 10) / 10;
}

void LyricOffsetEditor::clearOffset()
{
    m_itemSrc.info->offset.reset();
}

QString LyricOffsetEditor::caption() const
{
    // Rounded as in valueText(), so 0.04 gets no caption beside its "0.0".
    const double v = std::round(offset() * 10) / 10;
    if (v > 0)
        return QStringLiteral("提前");
    if (v < 0)
        return QStringLiteral("延后");
    return {};
}

QString LyricOffsetEditor::valueText() const
{
    return oneDecimal(offset()) + QStringLiteral(" 秒");
}

std::optional<int> LyricOffsetEditor::lineAt(double position)
{
    if (m_lyric.lrc.isEmpty())
        return std::nullopt;
    return set_slrcIndex_byIndex(int(m_times.findItemByTime(position, offset())));
}

std::optional<int> LyricOffsetEditor::set_slrcIndex_byIndex(int index)
{
    if (m_lyric.lrc.isEmpty()) {
        m_slrcIndex = -1;
        return std::nullopt;
    }
    // -1 is accepted as no current line; with three lines, 3 is refused and the index stays.
    if (index == m_slrcIndex || index < -1 || index >= m_lyric.lrc.size())
        return std::nullopt;
    const int before = m_slrcIndex;
    m_slrcIndex = index;
    // This is -1 when moving from no line, so a caller has to test the optional itself, not its
    // value.
    return before;
}

std::optional<SongLyricSrc_c> LyricOffsetEditor::result() const
{
    if (!m_isSave)
        return std::nullopt;
    // Copied at the time of the call, so steps made after save() are included.
    return m_itemSrc.copyWith();
}
