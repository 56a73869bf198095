#pragma once

#include "overlay/barrage_band.h"

#include <QBackingStore>
#include <QPointer>
#include <QTimer>
#include <QWindow>

class BarrageStore;

// The barrage kind's window where the CPU draws the frames: the band painted straight
// into the window's backing store, over the lyric view and at its place and size. Each
// frame clears and fills only where lines were and are, and sends only that to the
// screen; nothing runs while no line is in the band.
class BarrageBandWindow final : public QWindow {
    Q_OBJECT
public:
    BarrageBandWindow(BarrageStore *store, int framePeriodMs);

    // Shown while `view` is and the barrage kind is on, at the view's place and size.
    void follow(QWindow *view);
    // The band as it is now, over transparency.
    QImage picture() const { return m_band.picture(); }
    // What the window holds now, as last sent to the screen.
    QImage shown() const;

protected:
    void exposeEvent(QExposeEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void takeLook();
    void linesChanged();
    void showOrHide();
    void syncLines();
    void frame();
    void repaint(const QRegion &region);

    BarrageStore *m_store;
    QPointer<QWindow> m_view;
    QBackingStore m_backing;
    BarrageBand m_band;
    QTimer m_frames;
    bool m_linesChanged = true;
};
