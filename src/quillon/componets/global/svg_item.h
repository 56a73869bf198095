#pragma once

#include "quillon/componets/global/image_item.h"

#include <QColor>
#include <QImage>
#include <QString>

// Draws one of the program's vector pictures ("assets/svg/<name>.svg"), optionally
// tinted: SourceIn gives the picture's shape in the colour (icons), SourceAtop lays
// the colour over the picture (night dimming). Painted on the CPU and cached by
// name, size, colour and mode, so it looks the same on every scene-graph backend; the
// icons alike in a window share one texture.
class MySvgPainter : public MyImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(Tint tint READ tint WRITE setTint NOTIFY changed)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
public:
    enum Tint { None, SourceIn, SourceAtop };
    Q_ENUM(Tint)

    explicit MySvgPainter(QQuickItem *parent = nullptr);

    // asset name under assets/, without ".svg": "svg/help", "svg/img/music"
    QString source() const { return m_source; }
    void setSource(const QString &s);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    Tint tint() const { return m_tint; }
    void setTint(Tint t);
    // fill the square (cropping) rather than fit inside it
    bool cover() const { return m_cover; }
    void setCover(bool on);
    bool valid() const { return m_valid; }

    // The picture at a pixel size; null when the asset is missing or unreadable.
    static QImage render(const QString &source, QSize pixels, const QColor &color, Tint tint, bool cover);

signals:
    void changed();

protected:
    MyPicture picture(double dpr) const override;
    std::function<void()> pictureAhead(double dpr) const override;

private:
    QString m_source;
    QColor m_color;
    Tint m_tint = None;
    bool m_cover = false;
    bool m_valid = false;
};
