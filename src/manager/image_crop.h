#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The crop editor's result: every frame of a picture with its stored orientation
// applied, cut to a rectangle and turned; one frame comes back as JPEG, several as
// an animated GIF (giflib) keeping each frame's delay.
class WvnImageCrop_c {
public:
    struct Edit {
        QRectF rect;        // in the picture's pixels (orientation applied); empty: no cut
        qreal rotation = 0; // degrees, clockwise
    };
    struct Frames {
        QList<QImage> images;
        QList<int> delaysMs;
    };

    // A rectangle taken on a picture decoded at `shown` size, in the encoded picture's pixels.
    static QRectF toEncoded(const QRectF &rect, QSize shown, QSize encoded);

    // Every frame, orientation applied; none decoded: an empty list and the reason.
    static Frames decodeFrames(const QByteArray &bytes, QString *error = nullptr);
    // None when nothing could be decoded or encoded (the reason in `error`).
    static std::optional<QByteArray> apply(const QByteArray &bytes, const Edit &edit, QString *error = nullptr);
    // apply() on a worker.
    static QCoro::Task<std::optional<QByteArray>> applyAsync(QByteArray bytes, Edit edit, QString *error);

    static QByteArray encodeJpeg(const QImage &image);
    // Frames of one size (the first frame's); delays in milliseconds.
    static QByteArray encodeGif(const QList<QImage> &frames, const QList<int> &delaysMs, QString *error = nullptr);
};
