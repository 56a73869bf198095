#pragma once

#include "quillon/componets/global/soft_shadow_text.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <deque>
#include <vector>

class QPainter;
struct MyBarrageItem;

// The barrage band drawn by a painter instead of a scene graph: every line is one image
// of its text and blurred shadows made once, placed on whole pixels by its age on the
// clock, and a frame repaints only where lines were and where they are now.
class BarrageBand {
public:
    // What the lines look like: the store's look of the barrage kind.
    struct Look {
        double fontSize = 0;
        bool bold = false;
        int shadowStyle = 0;
        QColor color;
        QColor selectColor;
        double lineHeight = 0;
        bool operator==(const Look &) const = default;
    };

    void setLook(const Look &look);
    void setSize(QSize size);
    QSize size() const { return m_size; }
    void setDevicePixelRatio(double dpr);

    // Takes the store's lines, oldest first (drawn in that order): a new line gets its
    // image, a line gone leaves its place to be cleared, and a line whose colour changed
    // is drawn again over the shadows it kept.
    void sync(const std::deque<MyBarrageItem> &lines, qint64 selectId);
    // Puts every line where it is at nowMs; what to repaint: where lines were and are.
    QRegion advance(qint64 nowMs);
    // Draws the lines inside the region, which must be clear already.
    void paint(QPainter &p, const QRegion &region) const;
    // Makes the region transparent.
    static void clear(QPainter &p, const QRegion &region);
    // The whole band as it is now, over transparency.
    QImage picture() const;

    bool isEmpty() const { return m_sprites.empty(); }
    // Where a line was last placed (empty when off the band or unknown), for tests.
    QRect placeOf(qint64 tag) const;

    // A line's left edge in whole pixels, ageMs after it was made: it enters at the right
    // edge and its right end reaches the left edge after crossMs.
    static int xAt(int bandWidth, double textWidth, qint64 ageMs, qint64 crossMs);

private:
    struct Sprite {
        qint64 tag = 0;
        QString content;
        double textWidth = 0;
        qint64 bornMs = 0;
        int laneY = 0;
        bool selected = false;
        bool redrawn = true; // its image changed since it was last placed
        QImage image;
        QPoint origin; // the image's top-left from the text box, logical pixels
        QSize logicalSize;
        SoftShadowText::ShadowLayer shadows;
        QPoint at;   // where its image's top-left was last placed
        QRect shown; // the part of the band it covered then
    };
    void render(Sprite &s) const;

    Look m_look;
    MyTextStyle_c m_plain;
    MyTextStyle_c m_selected;
    QSize m_size;
    double m_dpr = 1;
    std::vector<Sprite> m_sprites;
    QRegion m_owed; // places of lines gone since the last frame
};
