// Saves PNGs of the kit gallery page in a light and a night theme, for people to look at.
// Usage: kit_gallery OUTPUT_FOLDER [window width 1280] [window height 800]
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/store/theme_store_base.h"

#include "support/qml_items.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>
#include <cstdio>

// Names the statically linked plugins so that the linker keeps them and the engine finds their QML
// modules.
Q_IMPORT_QML_PLUGIN(QuillonPlugin)
Q_IMPORT_QML_PLUGIN(Wavenest_DevPlugin)

namespace {
void settle(int ms)
{
    // Runs a nested event loop instead of sleeping, so animations, timers and rendering go on
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Comes after the application object, whose constructor adopts the environment's locale on
    // Unix.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kit_gallery OUTPUT_FOLDER [width] [height]\n");
        return 2;
    }
    const QDir out(args[1]);
    // Creates missing parents too and accepts an existing folder. The result is not looked at
    // here: an unusable folder shows up when the first picture is saved.
    QDir().mkpath(out.path());
    const int width = args.size() > 2 ? args[2].toInt() : 1280;
    const int height = args.size() > 3 ? args[3].toInt() : 800;
    // the factor of a window of this size; the picture is as tall as the page
    MyScale::get().setWindow(width, height, 1);

    // Declared before the engine and the window, so it is destroyed after both of them.
    MyThemeStoreBase store(false);
    MyGlobalStoreBase::setTheme_s(&store);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The page alias gives the loop below a way to the gallery item. The URL is only the base for
    // this inline source and the name shown in its errors.
    component.setData("import QtQuick\nimport Wavenest.Dev\n"
                      "Window { property alias page: gallery; visible: true\n"
                      "  KitGallery { id: gallery; anchors.fill: parent } }",
        QUrl(QStringLiteral("file:///kit_gallery.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    // Catches both a component that failed to load and a root that is no window, as the cast of
    // null is null.
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    const QList<std::pair<MyThemeIndex_e, QString>> themes
        = {{MyThemeIndex_e::tavrinLight, "light"}, {MyThemeIndex_e::tavrinNight, "night"}};
    for (const auto &[index, name] : themes) {
        auto task = store.setIndex(index, false);
        auto *page = root->property("page").value<QQuickItem *>();
        // Read on each pass after the theme is set, so the window follows the page's height in
        // that theme.
        window->resize(width, int(page->implicitHeight()));
        // one button caught in its loading state
        if (QQuickItem *btn = findQuickItem(window->contentItem(), QStringLiteral("loadingBtn")))
            if (auto *tap = btn->property("asyncTap").value<QObject *>()) {
                // The button was already triggered in the pass before, so that run is finished
                // before a new one starts.
                QMetaObject::invokeMethod(tap, "finish");
                QMetaObject::invokeMethod(tap, "trigger");
            }
        // Lets the resize, the theme change and the loading state reach the screen before the
        // picture is taken.
        settle(1100);
        const QImage shot = window->grabWindow();
        const QString file = out.filePath(QStringLiteral("kit-gallery-%1.png").arg(name));
        if (!shot.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        // Paths go to standard output and errors to standard error, so a script can collect the
        // files written.
        std::printf("%s\n", qPrintable(file));
    }
    // Global state is reset while the local store and the window still exist; the global theme
    // pointer would otherwise outlast the store.
    MyPopup::get().resetForTests();
    MyGlobalStoreBase::resetForTests();
    return 0;
}
