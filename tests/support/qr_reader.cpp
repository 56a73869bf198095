/*
 * Decodes QR codes by running the external zbarimg: an image is first saved as a temporary PNG,
 * then read like any other file.
 */
#include "support/qr_reader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace QrReader {

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

std::optional<QString> readFile(const QString &path)
{
    const QString zbarimg = program();
    if (zbarimg.isEmpty())
        return std::nullopt;
    QProcess reader;
    // The order matters: all code types are switched off first, then QR alone is switched on, so a
    // barcode cannot be taken for an answer.
    reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                           QStringLiteral("-Sqrcode.enable"), path});
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.first().trimmed();
}

std::optional<QString> read(const QImage &picture)
{
    // The directory goes when this function returns, after readFile() has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    if (picture.isNull() || !picture.save(file))
        return std::nullopt;
    return readFile(file);
}

} // namespace QrReader
