/*
 * Runs a real WebDAV server as child processes for the length of a test. start() picks the ports,
 * prepares the folder, makes a certificate if TLS is on, lets the subclass's launch() start its
 * processes through run(), and returns once each port in use accepts a connection. Tests then
 * reach the share over HTTP by the URLs, or on disk through the file helpers. The processes and
 * the folder go with the object.
 */
#include "support/dav_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

const QString DavServer::user = QStringLiteral("dav");
const QString DavServer::password = QStringLiteral("s3cret");

DavServer::DavServer()
    : m_dir(QStringLiteral("/tmp/wvn-dav-XXXXXX")) // every parent must be open to the server's user
{
}

DavServer::~DavServer()
{
    // This runs before the members are destroyed, and m_dir is declared ahead of m_processes, so
    // the folder is removed only after the processes have been dealt with.
    for (const auto &p : m_processes) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        // Collects a killed process; one that ended within the first wait returns here at once.
        p->waitForFinished(2000);
    }
}

bool DavServer::writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // A short write counts as failure; an existing file is replaced.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

void DavServer::openUp(const QString &path)
{
    // Adds to the present bits: a 0700 folder becomes 0707, a 0644 file 0646. Folders need the
    // execute bit to be entered.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::WriteOther
                                    | (QFileInfo(path).isDir() ? QFileDevice::ExeOther : QFileDevice::Permissions()));
}

QProcess &DavServer::run(const QString &program, const QStringList &args)
{
    // Held by pointer so that the returned reference stays valid when a second process makes the
    // vector grow.
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess &p = *m_processes.back();
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Returns before the program is up; start() checks the outcome with waitForStarted().
    p.start(program, args);
    return p;
}

QString DavServer::startLog() const
{
    QString out;
    // readAll() drains the output, so a second call gives only what came since.
    for (const auto &p : m_processes)
        out += QString::fromUtf8(p->readAll());
    return out;
}

bool DavServer::start(QString *error)
{
    // Both probes listen at the same time, so the system has to give two different ports. They are
    // closed before launch(), as the server must bind the same numbers.
    QTcpServer probe, tlsProbe;
    if (!m_dir.isValid() || !probe.listen(QHostAddress::LocalHost, 0) || !tlsProbe.listen(QHostAddress::LocalHost, 0)) {
        *error = QStringLiteral("no folder or port");
        return false;
    }
    m_port = probe.serverPort();
    m_tlsPort = tlsProbe.serverPort();
    probe.close();
    tlsProbe.close();
    QDir(root()).mkpath(QStringLiteral("dav"));
    // QTemporaryDir makes its folder for the owner alone, and a server running as another user
    // could not get in.
    openUp(root());
    openUp(root() + QStringLiteral("/dav"));
    if (m_tls) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        // "-nodes" leaves the key without a passphrase, so the server can read it unattended. The
        // address is in subjectAltName because that is where clients look when they check an IP.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", root() + "/key.pem", "-out",
                       root() + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAll());
            return false;
        }
    }
    if (!launch(error))
        return false;
    // Catches a program that could not be started, such as one not installed, while errorString()
    // still tells why.
    for (const auto &p : m_processes)
        if (!p->waitForStarted(5000)) {
            *error = kind() + QStringLiteral(" did not start: ") + p->errorString();
            return false;
        }
    return waitForPort(m_port, error) && (!m_tls || waitForPort(m_tlsPort, error));
}

bool DavServer::waitForPort(quint16 port, QString *error) const
{
    // a fixture's start-up, not behaviour under test
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // One ended process fails the wait even if another answers: with TLS, rclone runs as two.
        for (const auto &p : m_processes)
            if (p->state() == QProcess::NotRunning) {
                *error = kind() + QStringLiteral(" ended: ") + startLog();
                return false;
            }
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    *error = kind() + QStringLiteral(" does not answer: ") + startLog();
    return false;
}

QString DavServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString DavServer::davUrl() const
{
    return origin() + QStringLiteral("/dav/");
}

QString DavServer::tlsOrigin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_tlsPort);
}

QString DavServer::tlsDavUrl() const
{
    return tlsOrigin() + QStringLiteral("/dav/");
}

QByteArray DavServer::certPem() const
{
    QFile f(root() + "/cert.pem");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool DavServer::writeUnder(const QString &top, const QString &path, const QByteArray &bytes) const
{
    const QString file = top + u'/' + path;
    QDir().mkpath(QFileInfo(file).path());
    // Opens each folder from the file's own up to `top`, since mkpath() may have just made them.
    // For "a/b/c" below "/r/dav" that is "/r/dav/a/b", "/r/dav/a" and "/r/dav"; "/r" no longer
    // starts with `top` and ends the loop.
    for (QString dir = QFileInfo(file).path(); dir.startsWith(top); dir = QFileInfo(dir).path())
        openUp(dir);
    if (!writeText(file, bytes))
        return false;
    // Lets the server's user replace the file too, not just read it.
    openUp(file);
    return true;
}

bool DavServer::putFile(const QString &path, const QByteArray &bytes) const
{
    return writeUnder(root() + QStringLiteral("/dav"), path, bytes);
}

QByteArray DavServer::davFile(const QString &path) const
{
    QFile f(root() + "/dav/" + path);
    // An empty file gives the same result as an absent one; davExists() tells them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool DavServer::davExists(const QString &path) const
{
    return QFileInfo::exists(root() + "/dav/" + path);
}

bool DavServer::removeFile(const QString &path) const
{
    return QFile::remove(root() + "/dav/" + path);
}

// ---------------------------------------------------------------- rclone

bool RcloneDav::launch(QString *)
{
    // a listing reads the folder each time: the test writes files beside the server
    const QStringList common{"serve", "webdav", root() + "/dav", "--user", user, "--pass", password, "--baseurl",
                             "/dav", "--dir-cache-time", "0s", "--config", root() + "/rclone.conf"};
    // The base URL "/dav" in the common arguments makes davUrl() fit here as it does for Apache.
    run(QStringLiteral("rclone"), common + QStringList{"--addr", QStringLiteral("127.0.0.1:%1").arg(port())});
    // The https side is a second process over the same folder, using the certificate start() made
    // before launch().
    if (tls())
        run(QStringLiteral("rclone"), common + QStringList{"--addr", QStringLiteral("127.0.0.1:%1").arg(tlsPort()),
                                                           "--cert", root() + "/cert.pem", "--key", root() + "/key.pem"});
    return true;
}
