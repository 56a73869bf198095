#include "support/apache_dav.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

const QString ApacheDav::user = QStringLiteral("dav");
const QString ApacheDav::password = QStringLiteral("s3cret");

namespace {

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// httpd's children drop root for "daemon": what they read and write must be open to it
void openUp(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::WriteOther
                                    | (QFileInfo(path).isDir() ? QFileDevice::ExeOther : QFileDevice::Permissions()));
}

} // namespace

ApacheDav::ApacheDav()
    : m_dir(QStringLiteral("/tmp/wvn-dav-XXXXXX")) // every parent must be open to the server's user
{
}

ApacheDav::~ApacheDav()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool ApacheDav::start(QString *error)
{
    const QString root = m_dir.path();
    QTcpServer probe;
    if (!m_dir.isValid() || !probe.listen(QHostAddress::LocalHost, 0)) {
        *error = QStringLiteral("no folder or port");
        return false;
    }
    m_port = probe.serverPort();
    probe.close();
    for (const char *sub : {"dav", "open", "run", "locks"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QByteArray hash = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    writeText(root + "/passwd", user.toUtf8() + ":{SHA}" + hash + "\n");
    const QString mods = QStringLiteral("/usr/lib/apache2/modules/");
    QString conf;
    for (const char *m : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic", "dav", "dav_fs", "alias"})
        conf += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(QString::fromLatin1(m), mods);
    conf += QStringLiteral(
                "ServerName 127.0.0.1\nListen 127.0.0.1:%1\nPidFile %2/run/httpd.pid\nDefaultRuntimeDir %2/run\n"
                "ErrorLog %2/error.log\nLogFormat \"%m %U %>s %u\" plain\nCustomLog %2/access.log plain\n"
                "DocumentRoot %2/open\nDavLockDB %2/locks/lock\n")
                .arg(m_port)
                .arg(root);
    if (geteuid() == 0)
        conf += QStringLiteral("User daemon\nGroup daemon\n");
    conf += QStringLiteral(
                "Alias /dav %1/dav\nAlias /open %1/open\n"
                "<Directory %1/dav>\n Dav On\n AuthType Basic\n AuthName dav\n AuthBasicProvider file\n"
                " AuthUserFile %1/passwd\n Require valid-user\n</Directory>\n"
                "<Directory %1/open>\n Dav On\n Require all granted\n</Directory>\n")
                .arg(root);
    writeText(root + "/httpd.conf", conf.toUtf8());
    for (const QString &p : {root, root + "/dav", root + "/open", root + "/run", root + "/locks", root + "/passwd"})
        openUp(p);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/sbin/apache2"), {"-f", root + "/httpd.conf", "-DFOREGROUND"});
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("apache2 did not start: ") + m_process.errorString();
        return false;
    }
    // a fixture's start-up, not behaviour under test
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    QFile log(root + "/error.log");
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("apache2 does not answer: ") + QString::fromUtf8(m_process.readAll() + log.readAll());
    return false;
}

QString ApacheDav::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString ApacheDav::davUrl() const
{
    return origin() + QStringLiteral("/dav/");
}

QString ApacheDav::openUrl() const
{
    return origin() + QStringLiteral("/open/");
}

bool ApacheDav::putFile(const QString &path, const QByteArray &bytes, bool open) const
{
    const QString file = m_dir.path() + (open ? "/open/" : "/dav/") + path;
    QDir().mkpath(QFileInfo(file).path());
    if (!writeText(file, bytes))
        return false;
    openUp(file);
    return true;
}

QStringList ApacheDav::accessLog() const
{
    QFile f(m_dir.path() + "/access.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
