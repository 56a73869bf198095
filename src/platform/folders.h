#pragma once

#include <QString>

// The standard folders the program writes into. Tests and child processes can
// move all of them under one base folder, by redirect() or by the environment
// variable WAVENEST_FOLDERS, so nothing touches the real home folder.
class Folders {
public:
    enum class Kind { Documents, Temporary, Downloads, Cache, Config, Data, Music };

    static QString path(Kind kind);
    // The user's documents: the program keeps nothing there (an earlier version kept its
    // database there, which the start moves to data()).
    static QString documents() { return path(Kind::Documents); }
    // The program's own data, database and logs: the XDG data location ("~/.local/share/TavrinMusic").
    static QString data() { return path(Kind::Data); }
    // Where the desktop keeps the user's music: where a folder for the scan is looked for.
    static QString music() { return path(Kind::Music); }
    static QString temporary() { return path(Kind::Temporary); }
    static QString downloads() { return path(Kind::Downloads); }
    static QString cache() { return path(Kind::Cache); }
    static QString config() { return path(Kind::Config); }

    // Every kind becomes base/<kind name>; an empty base restores the system's folders.
    static void redirect(const QString &base);
    static QString redirectedBase();
};
