// The start-up benchmark's reference: an empty Qt Quick window of the player's size,
// made from QML, drawn by the renderer the player chooses, reporting its first frame as
// the player does.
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
    engine.loadData("import QtQuick\nWindow { width: 960; height: 540; visible: true }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    FirstFrame::reportOn(window, qgetenv("WAVENEST_FIRST_FRAME") == "exit");
    return app.exec();
}
