#include "store/lyric/lyric_line_tracker.h"

#include "database/manager/database.h"
#include "manager/audio_player.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Desktop lyric commands: show a line, show a line with the one before it, mark a line current.
constexpr qint64 kCmdLine = 101;
constexpr qint64 kCmdLinePair = 102;
constexpr qint64 kCmdSelect = 110;

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// A line's id on the desktop lyric: its index plus the lyric's id (held at the
// integer range, since the id comes from the service).
qint64 lineId(int index, qint64 lrcid)
{
    qint64 id = 0;
    if (qAddOverflow(lrcid, qint64(index), &id))
        return index > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return id;
}

} // namespace

LyricLineTracker::LyricLineTracker(QObject *parent)
    : QObject(parent)
{
}

LyricLineTracker::~LyricLineTracker()
{
    onClose();
}

// ---------------------------------------------------------------- the current lyric

void LyricLineTracker::setCurrentLyric(
    std::optional<LyricEntity_c> slrc, std::optional<SongLyricSrc_c> lyricSrc, bool scrollToStart)
{
    m_slrc = std::move(slrc);
    m_lyricSrc = std::move(lyricSrc);
    m_times = m_slrc ? LyricTimeIndex(m_slrc->src.lrc) : LyricTimeIndex();
    m_slrcHasTranslate = m_slrc && flush_slrcHasTranslate(m_slrc->src);
    m_lyricGeneration.invalidate();
    // the stored desktop indices stay, but the new lyric's first line and select id
    // go out even when they equal them: the desktop lyric holds the old lyric's lines
    m_barrageLineOwed = m_slrcShowBarrageIndex >= 0;
    m_barrageSelectOwed = true;
    set_slrcIndex(-1);
    if (scrollToStart)
        listScrollToIndex(0);
}

// ---------------------------------------------------------------- following the player

void LyricLineTracker::onInit(WvnAudioPlayer_c *player)
{
    onClose();
    m_player = player;
    if (!player)
        return;
    m_positionWorker = connect(player, &WvnAudioPlayer_c::currentChanged, this, [this] {
        if (m_player)
            set_slrcIndex_byTime(double(m_player->current()) / 1000);
    });
}

void LyricLineTracker::onClose()
{
    if (m_positionWorker)
        disconnect(m_positionWorker);
    m_positionWorker = {};
}

bool LyricLineTracker::isOverlayShown() const
{
    return overlay && overlay->isShowOverlay();
}

bool LyricLineTracker::isPlaying() const
{
    return m_player && m_player->state() == WvnAudioState_e::Play;
}

double LyricLineTracker::songOffset() const
{
    return m_lyricSrc ? finiteOrZero(m_lyricSrc->info->offset.value_or(0)) : 0.0;
}

CantrelOverlayType_e LyricLineTracker::offsetStyleOf(CantrelOverlayType_e kind)
{
    switch (kind) {
    case CantrelOverlayType_e::Barrage:
    case CantrelOverlayType_e::statuBar:
        return kind;
    case CantrelOverlayType_e::Desktop:
    case CantrelOverlayType_e::Gradient:
        break;
    }
    return CantrelOverlayType_e::Desktop;
}

double LyricLineTracker::desktopOffset() const
{
    if (!overlay)
        return 0;
    return finiteOrZero(overlay->styleOffsetTime(offsetStyleOf(overlay->lyricOverlayType())));
}

void LyricLineTracker::set_slrcIndex_byTime(double position)
{
    if (!m_slrc || lineCount() == 0)
        return;
    const double listOffset = m_offSetTime + songOffset();
    const double desktopExtra = desktopOffset();
    // the search with the smaller offset goes first and the other starts where it ended
    qsizetype listIndex = -1;
    qsizetype desktopIndex = -1;
    if (desktopExtra > 0) {
        listIndex = m_times.findItemByTime(position, listOffset);
        desktopIndex = m_times.findItemByTime(position, listOffset + desktopExtra, listIndex);
    } else {
        desktopIndex = m_times.findItemByTime(position, listOffset + desktopExtra);
        listIndex = m_times.findItemByTime(position, listOffset, desktopIndex);
    }
    set_slrcIndex_byIndex(int(listIndex));
    set_barrageSelectID(lineId(int(listIndex), m_slrc->lrcid));
    set_slrcShowBarrageIndex(int(desktopIndex));
}

// ---------------------------------------------------------------- the list's line

void LyricLineTracker::set_slrcIndex(int index)
{
    if (m_slrcIndex != index) {
        m_slrcIndex = index;
        emit slrcIndexChanged();
    }
    set_slrcShowIndex(index);
}

void LyricLineTracker::set_slrcShowIndex(int index)
{
    if (m_slrcShowIndex == index)
        return;
    m_slrcShowIndex = index;
    emit slrcShowIndexChanged();
}

void LyricLineTracker::set_slrcIndex_byIndex(std::optional<int> index)
{
    const int count = m_slrc ? lineCount() : 0;
    if (count == 0) {
        set_slrcIndex(-1);
        return;
    }
    // a translated lyric shows each line with its translation, so the list keeps the pair in view
    const int shift = m_slrcHasTranslate ? 0 : 1;
    if (!index) {
        const int current = (m_slrcIndex < 0 || m_slrcIndex >= count) ? 0 : m_slrcIndex;
        listScrollToIndex(current, false, std::nullopt, shift);
        return;
    }
    if (*index == m_slrcIndex || *index < -1 || *index >= count)
        return;
    const int before = m_slrcIndex;
    set_slrcIndex(*index);
    if (*index >= 0)
        listScrollToIndex(*index, true, before, shift);
}

void LyricLineTracker::listScrollToIndex(int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex)
{
    if (!listScroll)
        return;
    detach(scrollAndShow(index, continuous, beforeIndex, shiftIndex), "LyricStore.listScrollToIndex");
}

QCoro::Task<> LyricLineTracker::scrollAndShow(int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex)
{
    const auto alive = m_alive.watch();
    const auto ticket = m_lyricGeneration.current();
    auto scrolling = listScroll->scrollToIndex(index, continuous, beforeIndex, shiftIndex);
    const std::optional<int> settled = co_await scrolling;
    // the list may settle after the tracker went or another lyric became current
    if (!alive || !m_lyricGeneration.isCurrent(ticket) || !settled)
        co_return;
    set_slrcShowIndex(*settled);
}

// ---------------------------------------------------------------- the desktop lyric

void LyricLineTracker::set_slrcShowBarrageIndex(int index)
{
    if (index < -1 || index >= lineCount())
        return;
    if (index == m_slrcShowBarrageIndex) {
        // a line the desktop lyric still lacks goes out once it can
        if (m_barrageLineOwed && index >= 0 && isOverlayShown() && isPlaying())
            sendLine(index);
        return;
    }
    m_slrcShowBarrageIndex = index;
    m_barrageLineOwed = index >= 0;
    // nothing while the desktop lyric is hidden, no line changes while paused
    if (index >= 0 && isOverlayShown() && isPlaying())
        sendLine(index);
}

void LyricLineTracker::sendLine(int index)
{
    m_barrageLineOwed = false;
    const auto &lines = m_slrc->src.lrc;
    const LyricSrcItemEntity_c &line = lines[index];
    Json content = Json::object();
    content["id"] = lineId(index, m_slrc->lrcid);
    // a line without a time of its own, or with the time of the line before, is that line's translation
    if (index >= 1 && (line.time == -1 || line.time == lines[index - 1].time)) {
        content["contents"] = Json::array({Json(BarrageMsg_c::cutText(lines[index - 1].content)),
                                           Json(BarrageMsg_c::cutText(line.content))});
        overlay->outData(BarrageMsg_c {kCmdLinePair, std::move(content)});
        return;
    }
    content["content"] = BarrageMsg_c::cutText(line.content);
    overlay->outData(BarrageMsg_c {kCmdLine, std::move(content)});
}

void LyricLineTracker::set_barrageSelectID(qint64 id)
{
    if (id < -1 || !isOverlayShown() || (id == m_barrageSelectID && !m_barrageSelectOwed))
        return;
    m_barrageSelectID = id;
    m_barrageSelectOwed = false;
    overlay->outData(BarrageMsg_c {kCmdSelect, Json(id)});
}

void LyricLineTracker::resendToOverlay()
{
    if (!isOverlayShown())
        return;
    if (!m_slrc)
        return;
    if (m_slrcShowBarrageIndex >= 0 && m_slrcShowBarrageIndex < lineCount())
        sendLine(m_slrcShowBarrageIndex);
    // the list's line is the sung one; the id kept while the lyric was off may be stale
    m_barrageSelectID = lineId(m_slrcIndex, m_slrc->lrcid);
    m_barrageSelectOwed = false;
    overlay->outData(BarrageMsg_c {kCmdSelect, Json(m_barrageSelectID)});
}

// ---------------------------------------------------------------- offsets and translations

void LyricLineTracker::setOffSetTime(std::optional<double> seconds)
{
    // a stored text such as "nan" counts as none
    const double v = seconds && !std::isnan(*seconds) ? std::clamp(*seconds, -offSetTimeLimit, offSetTimeLimit) : 0.0;
    if (m_offSetTime != v) {
        m_offSetTime = v;
        emit offSetTimeChanged();
    }
    detach(WvnDataBase::setSingle(wvnRealText(v), rowOffSetTime), "LyricStore.setOffSetTime");
}

bool LyricLineTracker::flush_slrcHasTranslate(const LyricSrcEntity_c &lyric)
{
    const qsizetype n = lyric.lrc.size();
    if (n < 2)
        return false;
    const auto isPair = [&lyric](qsizetype first) {
        const double a = lyric.lrc[first].time;
        const double b = lyric.lrc[first + 1].time;
        const double p = std::min(a, b);
        const double q = std::max(a, b);
        return (p == -1 && q >= 0) || p == q;
    };
    // the two middle lines, and the two before them: with an even number of pairs
    // the middle lines belong to two different pairs
    const qsizetype middle = (n - 1) / 2;
    return isPair(middle) || (middle >= 1 && isPair(middle - 1));
}

WvnAudioPlayer_c *LyricLineTracker::player() const
{
    return m_player.data();
}
