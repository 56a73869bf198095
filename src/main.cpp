#include "quillon/util/logger.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <QTimer>

#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuillonPlugin)

namespace {

QCoro::Task<int> startUp(QStringList args)
{
    QString error;
    if (!co_await MyLogger::initDo(&error)) {
        std::fprintf(stderr, "wavenest: cannot start logging: %s\n", qPrintable(error));
        co_return 1;
    }
    MyLogger::installHooks();
    MyLogger::global().config(MyLogItem(QStringLiteral("Init App"),
                                        {QStringLiteral("args: [") + args.join(QStringLiteral(", ")) + u']'}));
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavrinMusic"));
    // mpv refuses to start under a non-C numeric locale
    std::setlocale(LC_NUMERIC, "C");

    int code = 0;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(startUp(app.arguments().mid(1)), &app, [&](int c) {
            code = c;
            QApplication::exit(c);
        });
    });
    const int rc = app.exec();
    MyLogger::flush();
    MyLogger::shutdown();
    return rc ? rc : code;
}
