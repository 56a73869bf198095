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
const QString ApacheDav::realm = QStringLiteral("dav digest");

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
    QTcpServer probe, tlsProbe;
    if (!m_dir.isValid() || !probe.listen(QHostAddress::LocalHost, 0) || !tlsProbe.listen(QHostAddress::LocalHost, 0)) {
        *error = QStringLiteral("no folder or port");
        return false;
    }
    m_port = probe.serverPort();
    m_tlsPort = tlsProbe.serverPort();
    probe.close();
    tlsProbe.close();
    for (const char *sub : {"dav", "open", "digest", "run", "locks"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QByteArray hash = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    writeText(root + "/passwd", user.toUtf8() + ":{SHA}" + hash + "\n");
    const QByteArray ha1 = QCryptographicHash::hash((user + u':' + realm + u':' + password).toUtf8(),
                                                    QCryptographicHash::Md5).toHex();
    writeText(root + "/digestpw", user.toUtf8() + ':' + realm.toUtf8() + ':' + ha1 + "\n");
    if (m_tls) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", root + "/key.pem", "-out",
                       root + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAll());
            return false;
        }
    }
    const QString mods = QStringLiteral("/usr/lib/apache2/modules/");
    QString conf;
    QStringList modules{"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic",
                        "auth_digest", "dav", "dav_fs", "alias"};
    if (m_tls)
        modules << "socache_shmcb" << "ssl";
    for (const QString &m : modules)
        conf += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(m, mods);
    conf += QStringLiteral(
                "ServerName 127.0.0.1\nListen 127.0.0.1:%1\nPidFile %2/run/httpd.pid\nDefaultRuntimeDir %2/run\n"
                "ErrorLog %2/error.log\nLogFormat \"%m %U %>s %u\" plain\nCustomLog %2/access.log plain\n"
                "DocumentRoot %2/open\nDavLockDB %2/locks/lock\n")
                .arg(m_port)
                .arg(root);
    if (geteuid() == 0)
        conf += QStringLiteral("User daemon\nGroup daemon\n");
    conf += QStringLiteral(
                "Alias /dav %1/dav\nAlias /open %1/open\nAlias /digest %1/digest\n"
                "<Directory %1/dav>\n Dav On\n AuthType Basic\n AuthName dav\n AuthBasicProvider file\n"
                " AuthUserFile %1/passwd\n Require valid-user\n</Directory>\n"
                "<Directory %1/digest>\n Dav On\n AuthType Digest\n AuthName \"%2\"\n AuthDigestProvider file\n"
                " AuthUserFile %1/digestpw\n Require valid-user\n</Directory>\n"
                "<Directory %1/open>\n Dav On\n Require all granted\n</Directory>\n")
                .arg(root, realm);
    if (m_tls)
        conf += QStringLiteral("Listen 127.0.0.1:%1 https\nSSLSessionCache shmcb:%2/run/ssl(512000)\n"
                               "<VirtualHost 127.0.0.1:%1>\n SSLEngine on\n SSLCertificateFile %2/cert.pem\n"
                               " SSLCertificateKeyFile %2/key.pem\n</VirtualHost>\n")
                    .arg(m_tlsPort)
                    .arg(root);
    writeText(root + "/httpd.conf", conf.toUtf8());
    for (const QString &p : {root, root + "/dav", root + "/open", root + "/digest", root + "/run", root + "/locks",
                             root + "/passwd", root + "/digestpw"})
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

QString ApacheDav::digestUrl() const
{
    return origin() + QStringLiteral("/digest/");
}

QString ApacheDav::tlsOrigin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_tlsPort);
}

QByteArray ApacheDav::certPem() const
{
    QFile f(m_dir.path() + "/cert.pem");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ApacheDav::putDigestFile(const QString &path, const QByteArray &bytes) const
{
    const QString file = m_dir.path() + "/digest/" + path;
    QDir().mkpath(QFileInfo(file).path());
    for (QString dir = QFileInfo(file).path(); dir.startsWith(m_dir.path() + "/digest"); dir = QFileInfo(dir).path())
        openUp(dir);
    if (!writeText(file, bytes))
        return false;
    openUp(file);
    return true;
}

QByteArray ApacheDav::davFile(const QString &path) const
{
    QFile f(m_dir.path() + "/dav/" + path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ApacheDav::davExists(const QString &path) const
{
    return QFileInfo::exists(m_dir.path() + "/dav/" + path);
}

QString ApacheDav::openUrl() const
{
    return origin() + QStringLiteral("/open/");
}

bool ApacheDav::putFile(const QString &path, const QByteArray &bytes, bool open) const
{
    const QString top = m_dir.path() + (open ? "/open" : "/dav");
    const QString file = top + u'/' + path;
    QDir().mkpath(QFileInfo(file).path());
    for (QString dir = QFileInfo(file).path(); dir.startsWith(top); dir = QFileInfo(dir).path())
        openUp(dir);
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
