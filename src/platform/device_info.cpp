/*
 * Gathers the operating system's version details and an identifier for this machine. read() drives
 * the rest: it takes the kernel texts from uname, has parseKernelRelease() turn the release into
 * numbers, fills the distribution fields from the first os-release file that opens, then derives
 * the device id. A source that cannot be read leaves its fields to a QSysInfo fallback or empty,
 * never to an error.
 */
#include "platform/device_info.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <sys/utsname.h>
#endif

namespace {

// This program's own application id: keys the machine id into an id only it uses.
const QByteArray appId = QByteArray::fromHex("6a1c94d2e0b34f5f8c7a2d9b51e3f608");

// Inside double quotes a backslash is dropped and the next character kept, so "a\"b" gives a"b;
// inside single quotes backslashes stay. Unpaired quotes are left in place.
QString unquote(const QString &raw)
{
    QString v = raw.trimmed();
    // The size check stops a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        const bool dbl = v.front() == u'"';
        v = v.mid(1, v.size() - 2);
        if (dbl) {
            QString out;
            for (qsizetype i = 0; i < v.size(); ++i) {
                if (v[i] == u'\\' && i + 1 < v.size())
                    ++i;
                out += v[i];
            }
            return out;
        }
    }
    return v;
}

} // namespace

QHash<QString, QString> DeviceInfo::parseOsRelease(const QString &text)
{
    QHash<QString, QString> out;
    for (const QString &line : text.split(u'\n')) {
        const QString l = line.trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        // Only the first '=' splits, so a value may contain more; -1 (none) and 0 (no key) are
        // both skipped. A repeated key keeps its last value.
        const qsizetype eq = l.indexOf(u'=');
        if (eq <= 0)
            continue;
        out.insert(l.left(eq).trimmed(), unquote(l.mid(eq + 1)));
    }
    return out;
}

void DeviceInfo::parseKernelRelease(const QString &release, OsVersionInfo &into)
{
    // "6.1.0-18-amd64" gives 6, 1, 0; a missing part, or no match at all, gives 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = numbers.match(release);
    into.majorVersion = m.captured(1).toInt();
    into.minorVersion = m.captured(2).toInt();
    into.buildNumber = m.captured(3).toInt();
}

QString DeviceInfo::appSpecificId(const QByteArray &machineIdHex)
{
    // 32 hex digits make the 16 bytes required; otherwise the id is empty.
    const QByteArray key = QByteArray::fromHex(machineIdHex.trimmed());
    if (key.size() != 16)
        return {};
    QByteArray id = QMessageAuthenticationCode::hash(appId, key, QCryptographicHash::Sha256).left(16);
    // a random-kind UUID, as an id made this way is written
    id[6] = char((id[6] & 0x0F) | 0x40);
    // The variant bits: 0xE5 becomes 0x25, then 0xA5.
    id[8] = char((id[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(id).toString(QUuid::WithBraces).toUpper();
}

QString DeviceInfo::systemType()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

OsVersionInfo DeviceInfo::read()
{
    OsVersionInfo info;
#ifdef Q_OS_UNIX
    struct utsname u {};
    if (uname(&u) == 0) {
        info.kernelRelease = QString::fromLocal8Bit(u.release);
        info.kernelVersion = QString::fromLocal8Bit(u.version);
    }
#endif
    if (info.kernelRelease.isEmpty())
        info.kernelRelease = QSysInfo::kernelVersion();
    parseKernelRelease(info.kernelRelease, info);

    // The copy in /etc takes precedence; the loop ends at the first file that opens, even if
    // fields are missing from it.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const auto fields = parseOsRelease(QString::fromUtf8(f.readAll()));
        info.productName = fields.value(QStringLiteral("PRETTY_NAME"));
        if (info.productName.isEmpty())
            info.productName = fields.value(QStringLiteral("NAME"));
        info.versionId = fields.value(QStringLiteral("VERSION_ID"));
        info.codename = fields.value(QStringLiteral("VERSION_CODENAME"));
        break;
    }
    if (info.productName.isEmpty())
        info.productName = QSysInfo::prettyProductName();

    info.deviceId = appSpecificId(QSysInfo::machineUniqueId());
    return info;
}
