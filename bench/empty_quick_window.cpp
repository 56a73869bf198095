// The start-up benchmark's references: an empty Qt Quick window of the player's size,
// made from QML, drawn by the renderer the player chooses, reporting its first frame as
// the player does; with "--page", the same window showing what the player's first page
// shows (static_page.qml, compiled ahead as the player's pages are); with "--page local",
// what its local-songs page shows with its songs in (static_local_page.qml).
#include "app/shell/first_frame.h"
#include "platform/scene_renderer.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (SceneRenderer::software(SceneRenderer::gather()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlApplicationEngine engine;
    if (argc > 2 && qstrcmp(argv[1], "--page") == 0 && qstrcmp(argv[2], "local") == 0)
        engine.load(QUrl(QStringLiteral("qrc:/bench/BenchReference/static_local_page.qml")));
    else if (argc > 1 && qstrcmp(argv[1], "--page") == 0)
        engine.load(QUrl(QStringLiteral("qrc:/bench/BenchReference/static_page.qml")));
    else
        engine.loadData("import QtQuick\nWindow { width: 960; height: 540; visible: true }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    FirstFrame::reportOn(window, qgetenv("WAVENEST_FIRST_FRAME") == "exit");
    return app.exec();
}
