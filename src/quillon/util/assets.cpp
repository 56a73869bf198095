/*
 * Finds files packed into the program through Qt's resource system; both lookups treat an empty
 * name as missing.
 */
#include "quillon/util/assets.h"

#include <QFile>

namespace {

QString resourcePath(const QString &name)
{
    QString n = name;
    // Leading slashes go, so "/a.png" and "a.png" both become ":/a.png".
    while (n.startsWith(u'/'))
        n.remove(0, 1);
    return QStringLiteral(":/") + n;
}

} // namespace

std::optional<QByteArray> MyAssets::load(const QString &name, QString *error)
{
    QFile f(resourcePath(name));
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no packed asset \"%1\"").arg(name);
        return std::nullopt;
    }
    return f.readAll();
}

bool MyAssets::exists(const QString &name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}
