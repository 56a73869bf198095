/*
 * Builds a throwaway Apache httpd inside the fixture's temporary folder. DavServer::start() calls
 * launch(), which writes two password files and httpd.conf, opens the paths to the server's user
 * and hands the process to run(); start() then waits for the ports. Files a test puts go straight
 * to disk below a share's folder, past the server. What the server did comes back through its log
 * files, which are read whole on each call.
 */
#include "support/apache_dav.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QElapsedTimer>

#include <unistd.h>

// Goes into both the hash in digestpw and AuthName in httpd.conf; if the two differed, no Digest
// login would succeed.
const QString ApacheDav::realm = QStringLiteral("dav digest");

bool ApacheDav::launch(QString *)
{
    const QString root = DavServer::root();
    for (const char *sub : {"open", "digest", "run", "locks"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // Apache's {SHA} form takes the raw 20-byte digest in base64, not its hex text.
    const QByteArray hash = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    writeText(root + "/passwd", user.toUtf8() + ":{SHA}" + hash + "\n");
    // Digest files hold the hex MD5 of "user:realm:password", so a change to any of the three
    // needs a new line.
    const QByteArray ha1 = QCryptographicHash::hash((user + u':' + realm + u':' + password).toUtf8(),
                                                    QCryptographicHash::Md5).toHex();
    writeText(root + "/digestpw", user.toUtf8() + ':' + realm.toUtf8() + ':' + ha1 + "\n");
    const QString mods = QStringLiteral("/usr/lib/apache2/modules/");
    QString conf;
    QStringList modules{"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic",
                        "auth_digest", "dav", "dav_fs", "alias"};
    // The shmcb session cache named in the TLS block below comes from socache_shmcb.
    if (tls())
        modules << "socache_shmcb" << "ssl";
    // For "dav" this gives "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so".
    for (const QString &m : modules)
        conf += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(m, mods);
    conf += QStringLiteral(
                "ServerName 127.0.0.1\nListen 127.0.0.1:%1\nPidFile %2/run/httpd.pid\nDefaultRuntimeDir %2/run\n"
                "ErrorLog %2/error.log\nLogFormat \"%m %U %>s %u\" plain\nCustomLog %2/access.log plain\n"
                "DocumentRoot %2/open\nDavLockDB %2/locks/lock\n")
                .arg(port())
                .arg(root);
    // Started as root, httpd serves requests as this user, which is why the paths below are opened
    // to others.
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
    if (tls())
        conf += QStringLiteral("Listen 127.0.0.1:%1 https\nSSLSessionCache shmcb:%2/run/ssl(512000)\n"
                               "<VirtualHost 127.0.0.1:%1>\n SSLEngine on\n SSLCertificateFile %2/cert.pem\n"
                               " SSLCertificateKeyFile %2/key.pem\n</VirtualHost>\n")
                    .arg(tlsPort())
                    .arg(root);
    writeText(root + "/httpd.conf", conf.toUtf8());
    // start() has already opened root() and "/dav".
    for (const QString &p : {root + "/open", root + "/digest", root + "/run", root + "/locks", root + "/passwd",
                             root + "/digestpw"})
        openUp(p);
    // Without -DFOREGROUND httpd would detach: waitForPort() would take the server for ended, and
    // the destructor would have no process to stop.
    run(QStringLiteral("/usr/sbin/apache2"), {"-f", root + "/httpd.conf", "-DFOREGROUND"});
    return true;
}

QString ApacheDav::startLog() const
{
    // Once httpd has its configuration it reports here rather than on its output, so a failed
    // start needs both.
    QFile log(root() + "/error.log");
    log.open(QIODevice::ReadOnly);
    return DavServer::startLog() + QString::fromUtf8(log.readAll());
}

QString ApacheDav::digestUrl() const
{
    return origin() + QStringLiteral("/digest/");
}

QString ApacheDav::openUrl() const
{
    return origin() + QStringLiteral("/open/");
}

bool ApacheDav::putDigestFile(const QString &path, const QByteArray &bytes) const
{
    return writeUnder(root() + QStringLiteral("/digest"), path, bytes);
}

bool ApacheDav::putFile(const QString &path, const QByteArray &bytes, bool open) const
{
    return writeUnder(root() + (open ? QStringLiteral("/open") : QStringLiteral("/dav")), path, bytes);
}

QStringList ApacheDav::accessLog() const
{
    QFile f(root() + "/access.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The last newline would otherwise add an empty entry: "a\nb\n" gives two lines, not three.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ApacheDav::waitLog(const std::function<bool(const QStringList &)> &enough, int ms) const
{
    QStringList log = accessLog();
    QElapsedTimer t;
    t.start();
    // On timeout the last lines read are returned all the same, so the caller still has to check
    // them.
    while (!enough(log) && t.elapsed() < ms) {
        QThread::msleep(20);
        log = accessLog();
    }
    return log;
}
