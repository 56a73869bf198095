#pragma once

#include <QObject>

// The now-playing page's sub-page index: unset until a swipe, a key or the stored row
// sets it, it follows the layout (column or row) shown now.
class MusicWarpPager final : public QObject {
    Q_OBJECT
public:
    // column while the view is taller than wide
    static bool isColumnFor(double viewWidth, double viewHeight);
    static int maxIndexOf(bool column) { return column ? 3 : 2; }
    static int wrapIndex(int index, int step, bool column);
    // From the theme store's view; a row without one.
    static bool isColumnLayout();

    int currentIndex() const;
    // The view crossed the column/row ratio: an unset index follows it.
    void layoutChanged();
    // the layout the store shows when the page starts following it
    void rememberLayout() { m_lastColumn = isColumnLayout(); }
    void setCurrentIndex(int index, bool moveIt, bool usePageAnimated);
    void step(int step) { setCurrentIndex(wrapIndex(currentIndex(), step, isColumnLayout()), true, false); }
    // pictures of a sub-page other than the cover set it before anything shows
    void presetIndex(int index) { m_currentIndex = index; }

signals:
    void currentIndexChanged();
    void movePager(int index, bool animated);

private:
    int m_currentIndex = -1; // unset: the layout's own default
    bool m_lastColumn = false;
};
