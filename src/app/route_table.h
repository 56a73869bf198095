#pragma once

#include "quillon/manager/route.h"

#include <QUrl>

// The program's routes: every page of the main process by name, over the one navigator.
// A page joins the table when it is built; until then its name leads to "/unknown".
class WvnRoute_c {
public:
    // The one navigator of the process.
    static MyRoute_c &to();
    // The table, in its order.
    static QList<MyRoutePage_c> routeList();
    // Sets the table on the navigator (once, during the first-build loading).
    static void initRouteList();

    static QCoro::Task<QVariant> toNamed(QString name, QVariant arguments = QVariant());
    static void back(QVariant result = QVariant());
    static QString currentRoute();

    // The QML file of a page of the shell's module.
    static QUrl shellPage(const QString &file);
};
