#pragma once

#include <QPointF>

#include <optional>

// The pointer's place over a page that hides its controls. The scene reports hover
// again at the same place whenever it redraws (a video frame, an animation), which is
// no move: only a new place counts, so a resting pointer lets the controls hide.
class WvnPointerMoves {
public:
    // True when the pointer is somewhere else than last time.
    bool moved(QPointF at)
    {
        if (m_at == at)
            return false;
        m_at = at;
        return true;
    }
    void left() { m_at.reset(); }

private:
    std::optional<QPointF> m_at;
};
