/*
 * Turns text into a QR picture by having libqrencode compute the modules and painting each as a
 * square of pixels.
 */
#include "plugin/qrlogin/qr_image.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace QrImage {

QImage encode(const QString &text, int scale, int margin)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || scale < 1 || margin < 0)
        return {};
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    // The margin counts on both sides: 21 modules with margin 4 and scale 8 give (21 + 8) * 8 =
    // 232 pixels.
    const int side = (modules + 2 * margin) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit of a module's byte says whether it is black.
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar *line = image.scanLine((y + margin) * scale + dy);
                std::fill_n(line + (x + margin) * scale, scale, uchar(0));
            }
        }
    }
    return image;
}

} // namespace QrImage
