/*
 * Builds the table that ties WebDAV paths to a QML file and a factory for the page's state object.
 * Building it creates no state: each row only holds a factory, which makes the object once it is
 * called with the stores and a parent. The demo rows reuse the QML of the real ones and differ
 * only in path and flag.
 */
#include "app/shell/route_table.h"
#include "app/webdav/webdav_form.h"
#include "app/webdav/webdav_pages.h"

using RouteRows::page;

namespace {

MakePageState connections(bool demo)
{
    // Captured by value, because the lambda outlives this call.
    return [demo](const AppStores &s, QObject *parent) {
        auto *state = new WvnWebdavList(s.webdav, s.user, s.navigator, parent);
        state->setDemo(demo);
        return state;
    };
}

MakePageState folders(bool demo)
{
    return [demo](const AppStores &s, QObject *parent) {
        auto *state = new WvnWebdavFolders(s.webdav, parent);
        state->setDemo(demo);
        return state;
    };
}

// Serves both the add and the edit route and isn't told which.
QObject *form(const AppStores &s, QObject *parent)
{
    return new WvnWebdavForm(s.webdav, s.navigator, parent);
}

} // namespace

QList<MyRoutePage_c> webdavRoutes()
{
    return {
        page(QStringLiteral("/webdav"), QStringLiteral("WebdavPage.qml"), connections(false)),
        page(QStringLiteral("/webdav/addwebdav"), QStringLiteral("AddWebdav.qml"), form),
        // the argument of these two is the connection's id
        page(QStringLiteral("/webdav/editwebdav"), QStringLiteral("EditWebdav.qml"), form),
        page(QStringLiteral("/webdav/folders"), QStringLiteral("WebdavFoldersPage.qml"), folders(false)),
        // the list and a connection's folders over generated rows, for people to look at
        page(QStringLiteral("/dev/webdavDemo"), QStringLiteral("WebdavPage.qml"), connections(true)),
        page(QStringLiteral("/dev/webdavFoldersDemo"), QStringLiteral("WebdavFoldersPage.qml"), folders(true)),
    };
}
