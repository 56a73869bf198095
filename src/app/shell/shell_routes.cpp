#include "app/shell/hello_page.h"
#include "app/shell/image_views.h"
#include "app/shell/init_data_page.h"
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"

using RouteRows::page;

QList<MyRoutePage_c> shellRoutes()
{
    const MakePageState editImageState = [](const AppStores &s, QObject *parent) {
        return new WvnEditImage(s.navigator, s.images, parent);
    };
    return {
        page(MyRoute_c::unknownRoute, QStringLiteral("UnknownPage.qml")),
        page(QStringLiteral("/home/user"), QStringLiteral("TabsPage.qml"), {{QStringLiteral("tabIndex"), 0}}),
        page(QStringLiteral("/home/music"), QStringLiteral("TabsPage.qml"), {{QStringLiteral("tabIndex"), 1}}),
        page(QStringLiteral("/hello"), QStringLiteral("HelloPage.qml"),
            [](const AppStores &s, QObject *parent) { return new HelloPage(s.navigator, parent); }),
        // opened by the start plan when a tool is missing
        page(QStringLiteral("/global/initData"), QStringLiteral("InitDataPage.qml"),
            [](const AppStores &s, QObject *parent) { return new InitDataPage(s.navigator, s.ffmpeg, parent); }),
        // the tabs page with its drawer open, for people to look at
        page(QStringLiteral("/dev/drawer"), QStringLiteral("TabsPage.qml"),
             {{QStringLiteral("tabIndex"), 0}, {QStringLiteral("openDrawer"), true}}),
        [] {
            // a dialog over the page beneath, which stays visible
            MyRoutePage_c r = page(QStringLiteral("/global/textInput"), QStringLiteral("TextInputPage.qml"),
                [](const AppStores &s, QObject *parent) { return new TextInputPage(s.navigator, parent); });
            r.opaque = false;
            r.fullscreenDialog = true;
            return r;
        }(),
        // every kit component on one page, for people who work on the kit
        MyRoutePage_c{QStringLiteral("/dev/kit"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/KitGallery.qml")), {}},
        // the list framework on 10,000 rows, for people to look at
        page(QStringLiteral("/dev/lists"), QStringLiteral("ListDemoPage.qml")),
        // the crop page of the picture chooser; its result is the cropped picture's bytes
        page(QStringLiteral("/global/editImage"), QStringLiteral("EditImagePage.qml"), editImageState),
        page(QStringLiteral("/dev/editImage"), QStringLiteral("EditImagePage.qml"), editImageState,
             {{QStringLiteral("demoAsset"), QStringLiteral("images/music_icon.png")}}),
        // each kind of sheet drawn in both shapes (Content 0, Alert 1, Select 2, Color 3)
        MyRoutePage_c{QStringLiteral("/dev/sheets/alert"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 1}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/select"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 2}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/color"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 3}}},
    };
}
