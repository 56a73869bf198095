#include "store/drives/drive_names.h"

namespace {

QString stripped(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar(0x2028) || c == QChar(0x2029))
            continue;
        out += c;
    }
    return out.trimmed();
}

// only dots: "." and ".." walk the tree, "..." is taken as ".." by some servers
bool onlyDots(const QString &name)
{
    for (const QChar c : name)
        if (c != u'.')
            return false;
    return true;
}

} // namespace

QString DriveNames::segment(const QString &name, const QString &fallback)
{
    const QString own = stripped(name);
    if (!own.isEmpty() && !onlyDots(own))
        return own;
    const QString other = stripped(fallback);
    if (!other.isEmpty() && !onlyDots(other))
        return other;
    return QStringLiteral("_");
}

bool DriveNames::isSafeSegment(const QString &name)
{
    return !name.isEmpty() && stripped(name) == name && !onlyDots(name);
}
