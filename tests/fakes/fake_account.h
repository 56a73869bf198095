#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QSet>
#include <QString>

// The maker's account service on a FakeService: users with salted passwords,
// session tokens, sign-in cookies, e-mail codes, QQ identities, the user's
// information with bound-account tokens, and user search. Every account path of
// the user store answers as the service does; "/api/me" answers 2000 with the uid
// for a live session and 4000 otherwise, as any signed-in call would.
class FakeAccountService {
public:
    struct User {
        qint64 uid = -1;
        QString name;
        QString email;
        QString passwd; // plain, as the service's own store would check it
        QString salt;
        QString qqToken;
        QString icon;
        QString motto;
        qint64 sex = -1;
        QString tokenAliDrive, tokenBaiduPan, tokenBili; // JSON texts as stored
    };

    explicit FakeAccountService(FakeService &http);

    User &addUser(qint64 uid, const QString &name, const QString &email, const QString &passwd,
                  const QString &salt = QStringLiteral("s@lt-"));
    User *user(qint64 uid);

    // Every session token issued so far answers 4000 from now on.
    void expireSessions() { m_sessions.clear(); }
    // Sign-in cookies are refused (4011) while set.
    bool rejectCookies = false;
    // The next saves of a bound account's token fail with these replies, one each (a
    // refusal, a 5xx, a dropped connection); the stored token then stays as it was.
    QList<FakeReply> tokenSaveFailures;
    // The e-mail code the next code request issues.
    QString nextEmailCode = QStringLiteral("012345");
    // Wait before another code, in seconds.
    qint64 codeWait = 60;
    // The Set-Cookie text of the last cookie handed out.
    QString lastSetCookie;
    // The live session's uid for a token; -1 for none.
    qint64 sessionUid(const QByteArray &jwt) const { return m_sessions.value(QString::fromUtf8(jwt), -1); }
    QStringList issuedTokens() const { return m_issued; }
    QStringList issuedCookies() const { return m_cookies.keys(); }

    // A live session token of a user, as a sign-in of an earlier run left it.
    QString openSession(qint64 uid);

    static QString digest(const QString &passwd, const QString &salt);

private:
    void install();
    FakeReply signedIn(const User &u);
    User *byIdentity(const QUrlQuery &q);
    User *bySession(const FakeRequest &r);
    Json infoOf(const User &u, bool withTokens) const;

    FakeService &m_http;
    QHash<qint64, User> m_users;
    QHash<QString, qint64> m_sessions; // token -> uid
    QHash<QString, qint64> m_cookies;  // "name=value" -> uid
    QHash<QString, QString> m_codes;   // e-mail -> code
    QStringList m_issued;
    qint64 m_nextUid = 100;
    int m_serial = 0;
};
