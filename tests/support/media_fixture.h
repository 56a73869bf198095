#pragma once
// Media files made by the system's ffmpeg during a test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs "ffmpeg -v error -y <args> file:<output>"; true when it wrote the file.
inline bool makeMedia(const QString &output, const QStringList &args)
{
    QDir().mkpath(QFileInfo(output).absolutePath());
    QProcess p;
    p.setProgram(QStringLiteral("ffmpeg"));
    p.setArguments(QStringList{"-nostdin", "-v", "error", "-y"} + args
                   + QStringList{QStringLiteral("file:") + QFileInfo(output).absoluteFilePath()});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && QFileInfo(output).size() > 0;
}

// A tone of some seconds as ffmpeg's input arguments.
inline QStringList toneInput(double seconds = 2)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
}

// A one-colour PNG picture.
inline bool makePicture(const QString &output, const QString &colour, int w = 64, int h = 48)
{
    return makeMedia(output, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("color=c=%1:s=%2x%3").arg(colour).arg(w).arg(h),
                              QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-update"),
                              QStringLiteral("1")});
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
