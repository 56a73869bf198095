#pragma once

#include "overlay/overlay_process.h"
#include "store/lyric/barrage_overlay.h"

#include <QCoreApplication>
#include <QProcess>

#include <functional>
#include <memory>

// The lyric process as this test executable's child: the same entry the program runs
// (the test class's child entry calls WvnOverlayProcess::run), with its own windows.
class ChildOverlayProcess final : public IOverlayProcess {
public:
    std::unique_ptr<QProcess> process;
    QByteArray errors;
    bool start(const QString &, const QStringList &args, const QProcessEnvironment &env,
               std::function<void(bool)> onExit) override
    {
        process = std::make_unique<QProcess>();
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("WVN_CHILD_GUI"), QStringLiteral("1"));
        process->setProcessEnvironment(e);
        QObject::connect(process.get(), &QProcess::readyReadStandardError, [this] { errors += process->readAllStandardError(); });
        QObject::connect(process.get(), &QProcess::finished, [exit = std::move(onExit)] { exit(false); });
        process->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
        return true;
    }
    bool running() const { return process && process->state() != QProcess::NotRunning; }
};

// The child entry of a test class that starts ChildOverlayProcess: "--child <marker> <port>".
inline int runChildOverlay(int argc, char **argv)
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return WvnOverlayProcess::run(args);
}
