#pragma once

#include "quillon/componets/global/text_style.h"

#include <QImage>
#include <QQuickItem>
#include <QString>

// A text of the kit drawn once, with its blurred shadows, into one image that the
// scene graph only places: moving it costs a blit, and a shadow's blur is paid when
// the text or its look changes, not on every frame. With shadowOnly the glyphs are
// left to a Text above it and only the shadows are drawn.
class SoftShadowText : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(MyTextStyle_c textStyle READ textStyle WRITE setTextStyle NOTIFY changed)
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY changed)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap NOTIFY changed)
    Q_PROPERTY(bool elide READ elide WRITE setElide NOTIFY changed)
    Q_PROPERTY(bool shadowOnly READ shadowOnly WRITE setShadowOnly NOTIFY changed)
public:
    // What is drawn; `width` only counts when wrapping or eliding (0: unbounded).
    struct Look {
        QString text;
        MyTextStyle_c style;
        int alignment = Qt::AlignLeft;
        bool wrap = false;
        bool elide = false;
        bool shadowOnly = false;
        double width = 0;
    };
    struct Picture {
        QImage image;  // device pixels, with its device pixel ratio set
        QPointF origin; // where its top-left corner lies, logical pixels from the text's box
    };

    explicit SoftShadowText(QQuickItem *parent = nullptr);

    QString text() const { return m_look.text; }
    void setText(const QString &t);
    MyTextStyle_c textStyle() const { return m_look.style; }
    void setTextStyle(const MyTextStyle_c &s);
    int horizontalAlignment() const { return m_look.alignment; }
    void setHorizontalAlignment(int a);
    bool wrap() const { return m_look.wrap; }
    void setWrap(bool on);
    bool elide() const { return m_look.elide; }
    void setElide(bool on);
    bool shadowOnly() const { return m_look.shadowOnly; }
    void setShadowOnly(bool on);

    // The shadows-only item beneath `text` (a Text) while the style has shadows, following
    // the text's words, width, alignment, wrapping and eliding; removed when it has none.
    static void follow(QQuickItem *text, const MyTextStyle_c &style);
    // The shadow item that follow() put beneath a text, or null.
    static SoftShadowText *shadowOf(const QQuickItem *text);

    static QFont fontOf(const MyTextStyle_c &style);
    // The design's family is not a Debian font: its texts fall to the CJK face. Set once,
    // before the first text of the kit is laid out, in a scene or out of one.
    static void substituteFamily();
    // The text's box: its lines' widest width (the given width when bounded) by their height.
    static QSizeF boxSize(const Look &look);
    // How far a shadow's blur spreads past the text, logical pixels.
    static double blurExtent(double blurRadius);
    // The blurred shadows alone, on an image with `margin` around the text's box.
    struct ShadowLayer {
        QString key; // what they were drawn for: all of the look but the text's colour
        QImage image;
        double margin = 0;
    };
    // The text and its shadows, painted; a null image for an empty text. Given a layer
    // kept from before, the shadows are blurred again only when more than the colour changed.
    static Picture render(const Look &look, double devicePixelRatio, ShadowLayer *kept = nullptr);

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private slots:
    void takeTargetLook();

private:
    void lookChanged();
    void updateImplicitSize();

    Look m_look;
    bool m_dirty = true;
    ShadowLayer m_shadows; // a selected line changes colour often, its shadows stay
    QQuickItem *m_target = nullptr; // the text it lies beneath (its parent), for follow()
};
