#include "app/route_table.h"

MyRoute_c &WvnRoute_c::to()
{
    static MyRoute_c *navigator = new MyRoute_c(); // lives as long as the process
    return *navigator;
}

QUrl WvnRoute_c::shellPage(const QString &file)
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/") + file);
}

QList<MyRoutePage_c> WvnRoute_c::routeList()
{
    const auto page = [](QString name, const QString &file, QVariantMap properties = {}) {
        MyRoutePage_c r;
        r.name = std::move(name);
        r.page = shellPage(file);
        r.properties = std::move(properties);
        return r;
    };
    return {
        page(MyRoute_c::unknownRoute, QStringLiteral("UnknownPage.qml")),
        page(QStringLiteral("/home/user"), QStringLiteral("TabsPage.qml"), {{QStringLiteral("tabIndex"), 0}}),
        page(QStringLiteral("/home/music"), QStringLiteral("TabsPage.qml"), {{QStringLiteral("tabIndex"), 1}}),
        // every kit component on one page, for people who work on the kit
        MyRoutePage_c{QStringLiteral("/dev/kit"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/KitGallery.qml")), {}},
        // the list framework on 10,000 rows, for people to look at
        page(QStringLiteral("/dev/lists"), QStringLiteral("ListDemoPage.qml")),
        // the lyric list and its two sheets on a generated lyric
        page(QStringLiteral("/dev/lyric"), QStringLiteral("LyricDemoPage.qml")),
        page(QStringLiteral("/dev/lyric/picker"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("picker")}}),
        page(QStringLiteral("/dev/lyric/offset"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("offset")}}),
        // the crop page of the picture chooser; its result is the cropped picture's bytes
        page(QStringLiteral("/global/editImage"), QStringLiteral("EditImagePage.qml")),
        page(QStringLiteral("/setting/localFileView"), QStringLiteral("LocalFileView.qml")),
    };
}

void WvnRoute_c::initRouteList()
{
    to().setRoutes(routeList());
}

QCoro::Task<QVariant> WvnRoute_c::toNamed(QString name, QVariant arguments)
{
    return to().toNamed(std::move(name), std::move(arguments));
}

void WvnRoute_c::back(QVariant result)
{
    to().back(result);
}

QString WvnRoute_c::currentRoute()
{
    return to().currentRoute();
}
