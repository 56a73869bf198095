/*
 * Reduces text to one path segment, judges whether a name already is one, and numbers a name that
 * is taken; the first two share the same helpers, so they agree on what is allowed.
 */
#include "store/drives/drive_names.h"

#include <QRegularExpression>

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
    // Trimming comes last, since a removed character can leave blanks at an end: "/ a" becomes "
    // a" and then "a".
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
    // "../.." is stripped to "....", which is only dots, so the fallback is tried.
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

QString DriveNames::freeName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(takenKey(name)))
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 starts no extension: ".mp3" when taken becomes ".mp3 (1)".
    QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // "01 (1)" taken goes on as "01 (2)", not "01 (1) (1)"
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d{1,6})\\)$"));
    int first = 1;
    if (const QRegularExpressionMatch m = numbered.match(stem); m.hasMatch()) {
        stem = m.captured(1);
        // "01 (1).mp3" gives stem "01" and first 2. The limit of six digits keeps the number
        // within int.
        first = m.captured(2).toInt() + 1;
    }
    for (int n = first;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), ext);
        if (!taken.contains(takenKey(candidate)))
            return candidate;
    }
}
