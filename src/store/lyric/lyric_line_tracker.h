#pragma once

#include "cantrel/lyric_time_index.h"
#include "entity/lyric_entity.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_ports.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class WvnAudioPlayer_c;

// The current lyric and its current line: follows the player's position for the
// lyric list (global and song offsets) and for the desktop lyric (plus the desktop
// style's offset), scrolls the list and feeds the desktop lyric. The lyric store
// owns one and makes lyrics current through it.
class LyricLineTracker : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 rowOffSetTime = 1110004;
    static constexpr double offSetTimeLimit = 700; // seconds either way

    explicit LyricLineTracker(QObject *parent = nullptr);
    ~LyricLineTracker() override;

    ILyricOverlayPort *overlay = nullptr;
    ILyricListScrollPort *listScroll = nullptr;

    // --- the current lyric
    const std::optional<LyricEntity_c> &slrc() const { return m_slrc; }
    // The binding the lyric belongs to; its offset is the song's own.
    const std::optional<SongLyricSrc_c> &lyricSrc() const { return m_lyricSrc; }
    bool slrcHasTranslate() const { return m_slrcHasTranslate; }
    // The current lines' times, for findItemByTime.
    const LyricTimeIndex &lineTimes() const { return m_times; }
    // Makes a lyric current, or none. The current line becomes none; with
    // scrollToStart the list goes back to line 0. A scroll of the previous lyric
    // that settles later is not applied.
    void setCurrentLyric(std::optional<LyricEntity_c> slrc, std::optional<SongLyricSrc_c> lyricSrc, bool scrollToStart);

    // --- lines; -1 for none
    int slrcIndex() const { return m_slrcIndex; }
    int slrcShowIndex() const { return m_slrcShowIndex; }
    int slrcShowBarrageIndex() const { return m_slrcShowBarrageIndex; }
    qint64 barrageSelectID() const { return m_barrageSelectID; }
    double offSetTime() const { return m_offSetTime; }

    // Follows the player's position from now on; onClose ends that.
    void onInit(WvnAudioPlayer_c *player);
    WvnAudioPlayer_c *player() const;
    void onClose();
    bool isFollowing() const { return bool(m_positionWorker); }

    // Position in seconds: moves the list's line and feeds the desktop lyric.
    void set_slrcIndex_byTime(double position);
    void set_slrcIndex(int index);
    // The line the list draws as current; notifies slrcShowIndexChanged.
    void set_slrcShowIndex(int index);
    // Moves the current line and scrolls to it; none scrolls back to the current line.
    void set_slrcIndex_byIndex(std::optional<int> index);
    // Asks the list's scroll controller to bring a line into view; the line it
    // settles on becomes the shown line. Not awaited.
    void listScrollToIndex(int index, bool continuous = false, std::optional<int> beforeIndex = std::nullopt,
        int shiftIndex = 0);
    void set_slrcShowBarrageIndex(int index);
    void set_barrageSelectID(qint64 id);
    // The desktop lyric's current line and select id again, paused or not: it starts
    // empty and would otherwise wait for the next line.
    void resendToOverlay();
    // None gives 0; held within ±700 s; written to its settings row on every call.
    void setOffSetTime(std::optional<double> seconds);

    // Lines paired with translations: two lines at the middle (the middle two, or
    // the two before them) share a time, or one of them is untimed and the other timed.
    static bool flush_slrcHasTranslate(const LyricSrcEntity_c &lyric);
    // The style whose offset a desktop lyric kind uses.
    static CantrelOverlayType_e offsetStyleOf(CantrelOverlayType_e kind);

signals:
    void slrcIndexChanged();
    void slrcShowIndexChanged(); // the views' "SlrcShowIndex" notice
    void offSetTimeChanged();

private:
    QCoro::Task<> scrollAndShow(int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex);
    int lineCount() const { return int(m_times.size()); }
    bool isOverlayShown() const;
    bool isPlaying() const;
    double songOffset() const;
    double desktopOffset() const;
    void sendLine(int index);

    std::optional<LyricEntity_c> m_slrc;
    std::optional<SongLyricSrc_c> m_lyricSrc;
    LyricTimeIndex m_times;
    bool m_slrcHasTranslate = false;
    int m_slrcIndex = -1;
    int m_slrcShowIndex = -1;
    int m_slrcShowBarrageIndex = -1;
    qint64 m_barrageSelectID = 0;
    // the desktop lyric still lacks the stored line or select id (it could not be
    // sent, or another lyric became current since)
    bool m_barrageLineOwed = false;
    bool m_barrageSelectOwed = false;
    double m_offSetTime = 0;
    QPointer<WvnAudioPlayer_c> m_player;
    QMetaObject::Connection m_positionWorker;
    Generation m_lyricGeneration;
    AliveToken m_alive;
};
