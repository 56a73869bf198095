/*
 * Decodes a picture into frames, cuts and turns each one, and encodes the outcome again. apply()
 * runs the whole path: decodeFrames(), the cut, the turn, then encodeJpeg() for a single frame or
 * encodeGif() for several. applyAsync() does the same on a worker thread. No state is kept between
 * calls. toEncoded() stands apart and converts a rectangle between two sizes of the same picture.
 */
#include "manager/image_crop.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <gif_lib.h>

#include <cmath>

// Each axis scales on its own: (10, 20, 100, 50) taken on a 400x300 view of a 4000x3000 picture
// becomes (100, 200, 1000, 500). With an empty size there is no scale to compute, and the
// rectangle comes back unchanged.
QRectF WvnImageCrop_c::toEncoded(const QRectF &rect, QSize shown, QSize encoded)
{
    if (shown.isEmpty() || encoded.isEmpty() || shown == encoded)
        return rect;
    const qreal sx = qreal(encoded.width()) / shown.width();
    const qreal sy = qreal(encoded.height()) / shown.height();
    return QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy);
}

WvnImageCrop_c::Frames WvnImageCrop_c::decodeFrames(const QByteArray &bytes, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    Frames frames;
    while (true) {
        QImage frame = reader.read();
        // A null frame ends the loop, so a picture that breaks off midway keeps the frames read
        // before that point.
        if (frame.isNull())
            break;
        frames.images.push_back(std::move(frame));
        frames.delaysMs.push_back(std::max(0, reader.nextImageDelay()));
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (frames.images.isEmpty() && error)
        *error = reader.errorString();
    return frames;
}

std::optional<QByteArray> WvnImageCrop_c::apply(const QByteArray &bytes, const Edit &edit, QString *error)
{
    Frames frames = decodeFrames(bytes, error);
    if (frames.images.isEmpty())
        return std::nullopt;
    const QImage &first = frames.images.first();
    // whole pixels, kept inside the picture
    const QRect cut = QRect(int(edit.rect.x()), int(edit.rect.y()), int(edit.rect.width()), int(edit.rect.height()))
                          .intersected(first.rect());
    // Fractions are dropped and the cut is clipped to the first frame: (-5, 10, 50.9, 20) on a
    // 100x100 picture gives (0, 10, 45, 20). A cut equal to the whole picture is skipped.
    const bool doCut = !edit.rect.isEmpty() && cut != first.rect();
    if (!edit.rect.isEmpty() && cut.isEmpty()) {
        if (error)
            *error = QStringLiteral("the crop lies outside the picture");
        return std::nullopt;
    }
    // Full turns count as none: 360 and -720 leave 0, while 450 leaves 90 and turns the frames.
    // The cut comes first because its rectangle is in the unturned picture's pixels.
    const bool doTurn = std::fmod(edit.rotation, 360.0) != 0;
    for (QImage &frame : frames.images) {
        if (doCut)
            frame = frame.copy(cut);
        if (doTurn)
            frame = frame.transformed(QTransform().rotate(edit.rotation), Qt::SmoothTransformation);
    }
    if (frames.images.size() == 1)
        return encodeJpeg(frames.images.first());
    QByteArray gif = encodeGif(frames.images, frames.delaysMs, error);
    if (gif.isEmpty())
        return std::nullopt;
    return gif;
}

QCoro::Task<std::optional<QByteArray>> WvnImageCrop_c::applyAsync(QByteArray bytes, Edit edit, QString *error)
{
    auto work = QtConcurrent::run([bytes = std::move(bytes), edit] {
        QString why;
        std::optional<QByteArray> out = apply(bytes, edit, &why);
        return std::pair<std::optional<QByteArray>, QString>(std::move(out), why);
    });
    auto result = co_await work;
    // The worker writes to a string of its own and the caller's pointer is touched only here, so
    // it must stay valid until the coroutine has finished.
    if (error)
        *error = result.second;
    co_return std::move(result.first);
}

QByteArray WvnImageCrop_c::encodeJpeg(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // JPEG has no transparency: transparent parts become white, not black
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    if (!writer.write(flat))
        return {};
    return out;
}

namespace {

// Output callback for giflib: UserData is the array given to EGifOpen(), and returning the full
// length reports that all bytes were written.
int writeToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

} // namespace

QByteArray WvnImageCrop_c::encodeGif(const QList<QImage> &frames, const QList<int> &delaysMs, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (frames.isEmpty())
        return fail(QStringLiteral("no frames"));
    const QSize size = frames.first().size();
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535)
        return fail(QStringLiteral("a GIF cannot be %1x%2").arg(size.width()).arg(size.height()));
    QByteArray out;
    int code = 0;
    GifFileType *gif = EGifOpen(&out, writeToArray, &code);
    if (!gif)
        return fail(QString::fromUtf8(GifErrorString(code)));
    // Closing writes the end of the file and frees gif, so an error text must be taken from
    // gif->Error before this is called.
    const auto close = [&gif]() {
        int c = 0;
        const int r = EGifCloseFile(gif, &c);
        gif = nullptr;
        return r == GIF_OK;
    };
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) != GIF_OK) {
        const QString why = QString::fromUtf8(GifErrorString(gif->Error));
        close();
        return fail(why);
    }
    // loop for ever, as browsers and viewers play animated pictures
    const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK
        || EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK
        || EGifPutExtensionBlock(gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK) {
        const QString why = QString::fromUtf8(GifErrorString(gif->Error));
        close();
        return fail(why);
    }
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // The line loop below reads size.width() pixels from size.height() rows, so a frame of
        // another size is first stretched to fit.
        QImage frame = frames[i].size() == size ? frames[i] : frames[i].scaled(size);
        // a palette of its own for each frame (Qt picks it, dithering what does not fit)
        const QImage indexed = frame.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
        QList<QRgb> table = indexed.colorTable();
        int transparent = NO_TRANSPARENT_COLOR;
        // GIF marks one palette entry as fully transparent and knows no partial opacity, so the
        // first entry below half opacity is taken.
        for (int c = 0; c < table.size(); ++c) {
            if (qAlpha(table[c]) < 128) {
                transparent = c;
                break;
            }
        }
        // A GIF colour table holds a power of two entries, here at least 2: 5 colours give 3 bits
        // and 8 entries, the spare ones black.
        int bits = 1;
        while ((1 << bits) < table.size())
            ++bits;
        ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
        for (int c = 0; c < (1 << bits); ++c) {
            const QRgb rgb = c < table.size() ? table[c] : 0;
            map->Colors[c] = GifColorType{GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))};
        }
        GraphicsControlBlock gcb{};
        // Clears a frame's area before the next one is drawn, so old pixels do not show through
        // transparent ones.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.UserInputFlag = false;
        // Integer division: 45 ms becomes 4, and a frame without a listed delay gets 100 ms, that
        // is 10.
        gcb.DelayTime = (i < delaysMs.size() ? delaysMs[i] : 100) / 10; // hundredths of a second
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        const size_t extLen = EGifGCBToExtension(&gcb, ext);
        bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extLen), ext) == GIF_OK
                  && EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, map) == GIF_OK;
        for (int y = 0; ok && y < size.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifByteType *>(indexed.constScanLine(y)), size.width()) == GIF_OK;
        GifFreeMapObject(map);
        if (!ok) {
            const QString why = QString::fromUtf8(GifErrorString(gif->Error));
            close();
            return fail(why);
        }
    }
    if (!close())
        return fail(QStringLiteral("GIF could not be finished"));
    return out;
}
