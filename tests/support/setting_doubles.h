#pragma once
// Doubles of the setting and theme stores' neighbours: the keep-awake service, the
// window, the now-playing page, the agreement dialog, the displays, the window effect.

#include "platform/display_geometry.h"
#include "platform/keep_awake.h"
#include "platform/window_effect.h"
#include "store/shell/setting_ports.h"

#include <QList>

// Keeps the display awake when asked, unless it refuses.
struct RecordingKeepAwake : IKeepAwake {
    bool refuse = false;
    bool on = false;
    QList<bool> requests;
    QCoro::Task<bool> setKeepAwake(bool wanted) override
    {
        requests << wanted;
        on = wanted && !refuse;
        co_return on;
    }
    bool isKeepAwake() const override { return on; }
};

struct RecordingWindow : ISettingWindowPort {
    std::optional<QSize> size = QSize(800, 120);
    QList<QPoint> moves;
    QList<bool> fullScreens;
    std::optional<QSize> windowSize() const override { return size; }
    void moveWindow(QPoint topLeft) override { moves << topLeft; }
    void setFullScreen(bool full) override { fullScreens << full; }
};

struct FakeMusicWarp : ISettingMusicWarpPort {
    bool column = false;
    QList<int> indexes;
    int weatherLoads = 0;
    bool isColumnLayout() const override { return column; }
    void setCurrentIndex(int index) override { indexes << index; }
    QCoro::Task<> loadWeatherChoice() override
    {
        ++weatherLoads;
        co_return;
    }
};

// Answers the agreement as the test says and keeps what it showed.
struct ScriptedAgreement : ISettingAgreementPort {
    bool accept = true;
    QList<Dialog> shown;
    QCoro::Task<bool> askAgreement(Dialog dialog) override
    {
        shown << dialog;
        co_return accept;
    }
};

struct FakeDisplays : IDisplayGeometry {
    QList<WvnDisplay_c> all;
    int primaryIndex = 0;
    QPoint cursor;
    std::optional<WvnDisplay_c> primary() const override
    {
        return all.isEmpty() ? std::nullopt : std::optional<WvnDisplay_c>(all.value(primaryIndex));
    }
    QList<WvnDisplay_c> displays() const override { return all; }
    QPoint cursorPos() const override { return cursor; }
};

// Records every effect asked for.
struct RecordingEffectLayer : IWindowEffectLayer {
    QList<WindowEffect_c> requests;
    void setEffect(const WindowEffect_c &effect) override { requests << effect; }
    WindowEffect_c requested() const override { return requests.isEmpty() ? WindowEffect_c{} : requests.last(); }
    WindowEffect_c applied() const override { return requested(); }
};
