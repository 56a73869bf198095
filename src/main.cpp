#include "app/dev/shot_sheets.h"
#include "app/shell/app_root.h"
#include "app/shell/debug_probe.h"
#include "app/shell/first_frame.h"
#include "app/shell/screenshot.h"
#include "cantrel/lyric_style.h"
#include "database/manager/database.h"
#include "manager/mpv_engine.h"
#include "overlay/overlay_process.h"
#include "manager/overlay_switch_port.h"
#include "store/shell/theme_store.h"
#include "platform/scene_renderer.h"
#include "platform/single_instance.h"
#include "quillon/componets/global/text_style.h"
#include "quillon/util/async.h"
#include "quillon/util/logger.h"
#include "store/shell/global_store.h"
#include "store/playlists/playlist_store.h"

#include <QGuiApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QThreadPool>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_IMPORT_QML_PLUGIN(Wavenest_ShellPlugin)
Q_IMPORT_QML_PLUGIN(QuillonPlugin)
Q_IMPORT_QML_PLUGIN(Wavenest_DevPlugin)

namespace {

const QString kMainName = QStringLiteral("TavrinMusic");
const QString kOverlayArg = QStringLiteral("WavenestWindowsOveraly");

// `logging`: the logger's start, begun by the caller, its error text in `loggingError`.
QCoro::Task<> startUp(WvnAppRoot *root, QStringList args, QCoro::Task<bool> logging,
                      std::shared_ptr<QString> loggingError)
{
    if (!co_await logging) {
        root->showErrorView(QStringLiteral("cannot start logging: ") + *loggingError,
                            QStringLiteral("MyLogger.initDo"));
        co_return;
    }
    MyLogger::installHooks();
    MyLogger::global().config(MyLogItem(QStringLiteral("Init App"),
                                        {QStringLiteral("args: [") + args.join(QStringLiteral(", ")) + u']'}));
    auto start = root->start();
    const bool ok = co_await start;
#ifdef __GLIBC__
    // the start's loading (the library's rows decoded and sorted on worker threads)
    // leaves freed pages in the allocator's arenas: they go back to the system
    malloc_trim(0);
#endif
    const QString shot = qEnvironmentVariable("WAVENEST_SHOT");
    // scripts/overlay-shot: the desktop lyric of a kind, shown for its picture
    if (const auto kind = CantrelOverlayType_c::toEnum(qEnvironmentVariableIntValue("WAVENEST_SHOT_OVERLAY"));
        ok && kind && !shot.isEmpty()) {
        if (ThemeStore *theme = ThemeStore::to()) {
            theme->setLyricOverlayType(*kind);
            // a barrage band of another size or text, as a style page would set it
            if (const QString style = qEnvironmentVariable("WAVENEST_SHOT_BARRAGE_STYLE"); !style.isEmpty())
                theme->setLyricBarrageStyle(CantrelBarrageStyle_c::fromJsonStr(style));
        }
        if (IOverlaySwitchPort *overlay = IOverlaySwitchPort::get()) {
            auto showing = overlay->show();
            co_await showing;
        }
    }
    if (!shot.isEmpty()) {
        // a picture of a playing page needs its files: say when none was taken (the
        // local-file rules skip them silently, e.g. a generated tone under the minimum size)
        if (ok && !args.isEmpty() && root->playlistStore
            && root->playlistStore->slistPid() != PlaylistEntity_c::pidTemp)
            std::fprintf(stderr, "shot: no file handed over was taken (the local-file rules: extension, "
                                 "minimum size); nothing plays\n");
        QQuickWindow *window = ok ? root->mainWindow() : root->errorWindow();
        if (window)
            WvnScreenshot::takeAndQuit(window, root->stores().navigator, qEnvironmentVariable("WAVENEST_SHOT_ROUTE"), shot,
                                       ok ? wvnShotSheet(qEnvironmentVariable("WAVENEST_SHOT_SHEET"))
                                          : std::function<void()>());
        else
            QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(kMainName);
    FirstFrame::installIfAsked();
    // mpv refuses to start under a non-C numeric locale
    std::setlocale(LC_NUMERIC, "C");

    // a machine without a sound device (a headless check) names the engine's output, e.g. "null"
    if (const QString ao = qEnvironmentVariable("WAVENEST_AUDIO_OUTPUT"); !ao.isEmpty())
        MpvEngine::setStartOptions({{QStringLiteral("ao"), ao}});

    const QStringList given = app.arguments().mid(1);
    if (!given.isEmpty() && given.first() == kOverlayArg)
        return WvnOverlayProcess::run(given);

    // without a GPU the window is drawn by Qt Quick's own renderer, not by a GL rasteriser on the CPU
    if (SceneRenderer::software(SceneRenderer::gather()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // The session bus is connected on a worker too: the event loop's first turn asks for
    // it (the accessibility bridge) and would wait there, before the start's first step.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    // the files named, as paths this process and a running one can open
    const QStringList args = WvnAppRoot::commandLineFiles(given, QDir::currentPath());
    GlobalStore::appArg = args;
    LocalSingleInstance guard(kMainName);
    const auto claim = guard.claim(args);
    if (claim == ISingleInstance::Claim::HandedOver)
        return 0;
    if (claim == ISingleInstance::Claim::Failed)
        std::fprintf(stderr, "wavenest: no single-instance channel (%s); running anyway\n", qPrintable(guard.lastError()));
    // The logger's files are prepared on a worker from here, beside the root's and the
    // engine's making; the start's first step awaits it.
    auto loggingError = std::make_shared<QString>();
    QCoro::Task<bool> logging = MyLogger::initDo(loggingError.get());
    // the database opens on its worker from here, beside the engine's creation, the
    // logger's start and the window's compile; the start's first step takes it up
    WvnDataBase::openAhead();
    // The window's QML compiles on the engine's loader thread from here on, beside the
    // stores.
    WvnAppRoot root;
    root.compileMainWindowAhead();

    // The fonts' database is read (fontconfig's files and caches) on a worker while the
    // stores load and the window's QML compiles; the first text drawn would wait for it.
    // So are the fallbacks of the interface's font, for Latin and Han text: fontconfig
    // sorts every font for them, once per process.
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        const QFont font(MyTextStyles_c::family);
        QFontMetricsF(font).height();
        QTextLayout layout(QStringLiteral("塔文 Aa"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    });

    // the tray keeps the program when its window is hidden
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // a picture of a page is not held up by the first start's agreement
    root.setAskAgreement(qEnvironmentVariable("WAVENEST_SHOT").isEmpty());
    QObject::connect(&guard, &ISingleInstance::received, &root, &WvnAppRoot::onSecondStart);
    MyGlobalStoreBase::setCloseHandler([&root] { detach(root.shutdown(0), "closeApp"); });
    // the journey test reads what the window shows through this
    DebugProbe probe(root.stores());
    if (qEnvironmentVariableIsSet("WAVENEST_PROBE"))
        probe.publish();
    // started before the loop, so the start's first steps run beside its first turn
    detach(startUp(&root, args, std::move(logging), loggingError), "runMain");
    const int rc = app.exec();
    MyLogger::flush();
    MyLogger::shutdown();
    return rc;
}
