/*
 * Entry point shared by the test classes of one executable. Static initialisers fill the registry
 * through add() before main starts; main then runs one named class, all of them, or, after
 * "--child", the child function of the class named in the environment. Each class run gets a fresh
 * temporary home that its child processes inherit through environment variables.
 */
#include "support/test_support.h"

#include "platform/folders.h"
#include "quillon/util/logger.h"

#include <QGuiApplication>

#include <memory>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Entry {
    WvnTests::RunFn run;
    WvnTests::ChildFn child;
};

std::map<std::string, Entry> &registry()
{
    // Built on first use, because add() runs from static initialisers of other source files, whose
    // order against this one is not fixed.
    static std::map<std::string, Entry> r;
    return r;
}

// a child process finds the class that started it through the environment
constexpr const char *kClassVar = "WVN_TEST_CLASS";

} // namespace

int WvnTests::add(const char *name, RunFn run, ChildFn child)
{
    registry()[name] = Entry{run, child};
    // The value means nothing; it gives the registering macro's static something to be initialised
    // with.
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        const auto it = registry().find(qgetenv(kClassVar).toStdString());
        if (it == registry().end() || !it->second.child) {
            std::fprintf(stderr, "no child entry for %s\n", qgetenv(kClassVar).constData());
            return 2;
        }
        // a child that shows windows asks for a GUI application
        std::unique_ptr<QCoreApplication> app = qEnvironmentVariableIsSet("WVN_CHILD_GUI")
                                                    ? std::make_unique<QGuiApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
        // Set after the application object, whose constructor takes the locale from the
        // environment on Unix and would undo it.
        std::setlocale(LC_NUMERIC, "C");
        const int rc = it->second.child(argc, argv);
        MyLogger::shutdown();
        return rc;
    }

    // "<exe> <Class> [QTest arguments]" runs one class; "<exe> [QTest arguments]" runs all
    std::vector<std::string> names;
    int first = 1;
    // A first argument that is no registered class is left in place as a QTest argument, and all
    // classes run.
    if (argc > 1 && registry().count(argv[1])) {
        names.push_back(argv[1]);
        first = 2;
    } else {
        for (const auto &[name, e] : registry())
            names.push_back(name);
    }
    std::vector<char *> args{argv[0]};
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);
    // Counted before the closing null is added: "exe Foo -v2" gives {exe, -v2} and a count of 2.
    int qargc = int(args.size());
    args.push_back(nullptr);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(qargc, args.data());
    std::setlocale(LC_NUMERIC, "C");
    int rc = 0;
    for (const auto &name : names) {
        QTemporaryDir home;
        Folders::redirect(home.path());
        qputenv("WAVENEST_FOLDERS", home.path().toUtf8());
        qputenv(kClassVar, QByteArray::fromStdString(name));
        // Or-ing keeps an earlier failure when later classes pass; the result is nonzero if any
        // class failed, not a sum.
        rc |= registry()[name].run(qargc, args.data());
    }
    MyLogger::shutdown();
    return rc;
}
