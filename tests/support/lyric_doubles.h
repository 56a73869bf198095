#pragma once
// Test doubles of the lyric tracking's neighbours: the desktop lyric and the lyric list.

#include "store/lyric/lyric_ports.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

// Records what would go to the desktop lyric process.
struct RecordingLyricOverlay : ILyricOverlayPort {
    bool shown = true;
    CantrelOverlayType_e kind = CantrelOverlayType_e::Desktop;
    QMap<CantrelOverlayType_e, double> offsets; // style offsets in seconds; 0 when absent
    QList<BarrageMsg_c> sent;

    bool isShowOverlay() const override { return shown; }
    CantrelOverlayType_e lyricOverlayType() const override { return kind; }
    double styleOffsetTime(CantrelOverlayType_e style) const override { return offsets.value(style, 0); }
    void outData(BarrageMsg_c message) override { sent << message; }

    // The messages as their JSON texts; takes them, so the next call gives only newer ones.
    QStringList take();
};

// A lyric list's scroll controller: records each request and settles on the line asked
// for, at once or after a delay on the test clock.
struct RecordingLyricScroll : ILyricListScrollPort {
    struct Call {
        int index = 0;
        bool continuous = false;
        std::optional<int> beforeIndex;
        int shiftIndex = 0;
        bool operator==(const Call &) const = default;
    };
    QList<Call> calls;
    qint64 settleAfterMs = 0;
    std::optional<int> settleOn; // a line other than the one asked for
    bool attached = true;         // false: no list, the request is ignored

    QCoro::Task<std::optional<int>> scrollToIndex(
        int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex) override;
};
