#pragma once

#include <QString>

// The standard folders the program writes into. Tests and child processes can
// move all of them under one base folder, by redirect() or by the environment
// variable WAVENEST_FOLDERS, so nothing touches the real home folder.
class Folders {
public:
    enum class Kind { Documents, Temporary, Downloads, Cache, Config };

    static QString path(Kind kind);
    static QString documents() { return path(Kind::Documents); }
    static QString temporary() { return path(Kind::Temporary); }
    static QString downloads() { return path(Kind::Downloads); }
    static QString cache() { return path(Kind::Cache); }
    static QString config() { return path(Kind::Config); }

    // Every kind becomes base/<kind name>; an empty base restores the system's folders.
    static void redirect(const QString &base);
    static QString redirectedBase();
};
