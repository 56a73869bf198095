// Saves a PNG of the kit's decorations in each built-in theme, for people to look at.
// Usage: theme_swatches OUTPUT_FOLDER [screen factor, 0.5 by default]
#include "quillon/componets/global/scale.h"
#include "quillon/store/theme_store_base.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>
#include <cstdio>

// Keeps the statically linked plugin in the program, so the engine can resolve the kit's module.
Q_IMPORT_QML_PLUGIN(QuillonPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: theme_swatches OUTPUT_FOLDER [factor]\n");
        return 2;
    }
    const QDir out(args[1]);
    QDir().mkpath(out.path());
    // Set before the QML is created, so the window is built with this factor from the start.
    MyScale::get().setFactor(args.size() > 2 ? args[2].toDouble() : 0.5);

    // Must outlive the engine and the window, hence declared before them; the global pointer to it
    // is dropped at the end of main.
    MyThemeStoreBase store(false);
    MyGlobalStoreBase::setTheme_s(&store);
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/tools/ThemeSwatches.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    // Indexed by the theme's enum value, so the order here must follow the enum, and a new theme
    // needs its name at the matching place.
    const QStringList names = {"None", "tavrinLight", "tavrinNight", "NormalLight", "NormalNight", "SimplicityLight",
        "SimplicityNight", "GlassLight", "GlassNight"};
    QList<QImage> shots;
    for (const MyThemeIndex_e index : MyThemeIndex_c::all) {
        const QString name = names[int(index)];
        // Handed to the QML root so that it can refer to the theme by name.
        window->setProperty("themeName", name);
        auto task = store.setIndex(index, false);
        // Delivers queued events, so changes posted by the theme switch are handled before the
        // grab.
        QCoreApplication::processEvents();
        const QImage shot = window->grabWindow();
        // The number in front keeps the files in enum order when sorted by name: value 1 gives
        // "1-tavrinLight.png".
        const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(int(index)).arg(name));
        if (!shot.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        shots << shot;
        std::printf("%s\n", qPrintable(file));
    }

    // all nine side by side, three to a row
    const QSize cell = shots.first().size();
    QImage sheet(cell.width() * 3, cell.height() * 3, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    // Fills row by row: shot 5 lands in column 2 of row 1, counted from 0. The sheet has room for
    // nine, so a tenth theme would need a larger one.
    for (int i = 0; i < shots.size(); ++i)
        p.drawImage(QPoint((i % 3) * cell.width(), (i / 3) * cell.height()), shots[i]);
    // Painting has to be finished before the image is saved.
    p.end();
    const QString all = out.filePath(QStringLiteral("all-themes.png"));
    sheet.save(all);
    std::printf("%s\n", qPrintable(all));
    MyGlobalStoreBase::resetForTests();
    return 0;
}
