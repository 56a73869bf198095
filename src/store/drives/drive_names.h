#pragma once

#include <QSet>
#include <QString>

// Names that come from tags or the user and become one segment of a path on a
// drive: nothing in them may lead out of the folder they are put in.
class DriveNames {
public:
    // The name without "/", "\" and control characters; a name that is then empty,
    // "." or ".." (or only dots and blanks) gives `fallback` made safe the same way,
    // and "_" when that is no name either.
    static QString segment(const QString &name, const QString &fallback = QString());
    // True when the name may stand as one segment unchanged (what rename and
    // new-folder inputs must be).
    static bool isSafeSegment(const QString &name);
    // `name`, or the first of "stem (1).ext", "stem (2).ext", … not among `taken`
    // (compared without case, as some servers do), so a new file never replaces one.
    static QString freeName(const QString &name, const QSet<QString> &taken);
    // The form `taken` holds a name in.
    static QString takenKey(const QString &name) { return name.toCaseFolded(); }
};
