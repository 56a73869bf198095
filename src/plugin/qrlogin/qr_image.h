#pragma once

#include <QImage>
#include <QString>

// QR pictures drawn here with libqrencode, so no code leaves the computer to be drawn.
namespace QrImage {
// The QR code of a text, black modules on white, each module `scale` pixels with a
// quiet zone of `margin` modules; a null image when the text cannot be encoded.
QImage encode(const QString &text, int scale = 8, int margin = 4);
} // namespace QrImage
