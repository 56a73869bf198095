#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads QR codes as a phone would, with a reader of the system (zbar's zbarimg), so a
// test checks what a picture holds rather than what the program meant to draw.
namespace QrReader {
// The path of zbarimg; empty when it is not installed (scripts/setup installs it).
QString program();
// The text of the first QR code in a picture file or an image; none when it holds none.
std::optional<QString> readFile(const QString &path);
std::optional<QString> read(const QImage &picture);
} // namespace QrReader
