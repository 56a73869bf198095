/*
 * Plays the account server for tests: install() registers a handler for every path on the
 * FakeService, and the handlers read and change the users, sessions, cookies and codes kept in
 * this object. A password sign-in compares the sent value with digest() of the stored password and
 * salt, then opens a session and returns its token as JwtUser. Signed-in paths look up the token
 * from the request header of the same name and answer 4000 if it is not live. The handlers capture
 * this object, so it has to outlive the requests they serve.
 */
#include "fakes/fake_account.h"

#include <QCryptographicHash>

namespace {

// An absent field and an empty one both come back as an empty string. Use hasForm() where the
// difference matters.
QString formValue(const FakeRequest &r, const QString &key)
{
    return r.form().queryItemValue(key, QUrl::FullyDecoded);
}

QString queryValue(const FakeRequest &r, const QString &key)
{
    return r.query.queryItemValue(key, QUrl::FullyDecoded);
}

bool hasForm(const FakeRequest &r, const QString &key)
{
    return r.form().hasQueryItem(key);
}

FakeReply ok(Json data = Json("ok"))
{
    return FakeReply::envelope(2000, std::move(data));
}

FakeReply code(int c)
{
    return FakeReply::envelope(c, Json(""), QStringLiteral("fake %1").arg(c));
}

} // namespace

FakeAccountService::FakeAccountService(FakeService &http)
    : m_http(http)
{
    install();
}

// Password first, then salt, with nothing between them, hashed as UTF-8 and written as lower-case
// hex. A client has to build the same text, or its sign-in is refused.
QString FakeAccountService::digest(const QString &passwd, const QString &salt)
{
    return QString::fromLatin1(QCryptographicHash::hash((passwd + salt).toUtf8(), QCryptographicHash::Sha512).toHex());
}

// The uid is added to the salt, so users with equal passwords have different digests: uid 7 with
// the default salt gets "s@lt-7". Adding an existing uid replaces that user. The returned
// reference points into the hash, and a later addUser() can invalidate it.
FakeAccountService::User &FakeAccountService::addUser(qint64 uid, const QString &name, const QString &email,
                                                      const QString &passwd, const QString &salt)
{
    User u;
    u.uid = uid;
    u.name = name;
    u.email = email;
    u.passwd = passwd;
    u.salt = salt + QString::number(uid);
    m_users.insert(uid, u);
    return m_users[uid];
}

FakeAccountService::User *FakeAccountService::user(qint64 uid)
{
    // Looks up with find() because operator[] would insert an empty user for an unknown uid.
    auto it = m_users.find(uid);
    return it == m_users.end() ? nullptr : &it.value();
}

// One matching field is enough, even if the request carries several, and no match gives null. The
// password is not looked at here, so callers must check it themselves.
FakeAccountService::User *FakeAccountService::byIdentity(const QUrlQuery &q)
{
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (q.hasQueryItem(QStringLiteral("uid")) && q.queryItemValue(QStringLiteral("uid")).toLongLong() == it->uid)
            return &it.value();
        if (q.hasQueryItem(QStringLiteral("name"))
            && q.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded) == it->name)
            return &it.value();
        // The test for the key matters: users who signed up through QQ have an empty e-mail, and a
        // request without one would otherwise match them.
        if (q.hasQueryItem(QStringLiteral("email"))
            && q.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded) == it->email)
            return &it.value();
    }
    return nullptr;
}

FakeAccountService::User *FakeAccountService::bySession(const FakeRequest &r)
{
    // An absent or expired token gives uid -1, for which user() returns null unless a test has
    // added such a user.
    return user(sessionUid(r.header("JwtUser")));
}

QString FakeAccountService::openSession(qint64 uid)
{
    // The serial keeps tokens apart when one user signs in repeatedly: for uid 7 they could be
    // "jwt-7-1" and "jwt-7-2". Earlier sessions stay live, and m_issued keeps the tokens even
    // after expireSessions().
    const QString token = QStringLiteral("jwt-%1-%2").arg(uid).arg(++m_serial);
    m_sessions.insert(token, uid);
    m_issued << token;
    return token;
}

FakeReply FakeAccountService::signedIn(const User &u)
{
    const QString token = openSession(u.uid);
    Json data = Json::object();
    data["uid"] = u.uid;
    data["name"] = u.name;
    data["JwtUser"] = token;
    return ok(data);
}

// Without tokens this is what other users may see. The password key and the three bound-account
// tokens are added for the signed-in user alone.
Json FakeAccountService::infoOf(const User &u, bool withTokens) const
{
    Json j = Json::object();
    j["uid"] = u.uid;
    j["name"] = u.name;
    j["email"] = u.email;
    j["icon"] = u.icon;
    j["motto"] = u.motto;
    j["sex"] = u.sex;
    j["level"] = 2;
    if (withTokens) {
        j["passwd"] = QString(); // the service never hands a password back
        j["token_alidrive"] = u.tokenAliDrive;
        j["token_baidupan"] = u.tokenBaiduPan;
        j["token_bili"] = u.tokenBili;
    }
    return j;
}

void FakeAccountService::install()
{
    FakeService &h = m_http;

    h.on("/api/user/login/passwd_solt", [this](const FakeRequest &r) {
        if (r.query.isEmpty())
            return code(4010);
        User *u = byIdentity(r.query);
        return u ? ok(Json(u->salt)) : code(4011);
    });
    h.on("/api/user/login/signin", [this](const FakeRequest &r) {
        User *u = byIdentity(r.form());
        // A missing password answers 4010 even when the user is unknown too. Unknown users and
        // wrong passwords share 4011, so the reply does not tell them apart.
        if (!hasForm(r, QStringLiteral("passwd")))
            return code(4010);
        if (!u || formValue(r, QStringLiteral("passwd")) != digest(u->passwd, u->salt))
            return code(4011);
        return signedIn(*u);
    });
    h.on("/api/user/login/set/auto_signin", [this](const FakeRequest &r) {
        User *u = nullptr;
        if (hasForm(r, QStringLiteral("qq_token"))) {
            // Users without a QQ identity are skipped, or an empty qq_token would match them.
            for (auto &cand : m_users)
                if (!cand.qqToken.isEmpty() && cand.qqToken == formValue(r, QStringLiteral("qq_token")))
                    u = &cand;
        } else {
            u = byIdentity(r.form());
            if (u && formValue(r, QStringLiteral("passwd")) != digest(u->passwd, u->salt))
                u = nullptr;
        }
        if (!u)
            return code(4011);
        // long enough that a test looking for it in encrypted bytes cannot meet it by chance
        const QString value = QStringLiteral("c%1x%2-session-token").arg(u->uid).arg(++m_serial);
        // The key is the exact Cookie header expected back, without Path and HttpOnly. For uid 7
        // and serial 2 that is "wvn_auto=c7x2-session-token". The auto_signin handler compares the
        // whole header, so an additional cookie in it would miss.
        m_cookies.insert(QStringLiteral("wvn_auto=") + value, u->uid);
        lastSetCookie = QStringLiteral("wvn_auto=%1; Path=/; HttpOnly").arg(value);
        return ok(Json(lastSetCookie));
    });
    h.on("/api/user/login/auto_signin", [this](const FakeRequest &r) {
        const QString cookie = QString::fromUtf8(r.header("Cookie"));
        if (cookie.isEmpty())
            return code(4010);
        // The flag leaves m_cookies alone, so the same cookies work again once it is cleared.
        if (rejectCookies || !m_cookies.contains(cookie))
            return code(4011);
        return signedIn(m_users[m_cookies.value(cookie)]);
    });
    h.on("/api/me", [this](const FakeRequest &r) {
        User *u = bySession(r);
        return u ? ok(Json(u->uid)) : code(4000);
    });
    h.on("/api/user/get/info", [this](const FakeRequest &r) {
        User *u = bySession(r);
        return u ? ok(infoOf(*u, true)) : code(4000);
    });

    // sign-up, QQ
    h.on("/api/user/login/signup", [this](const FakeRequest &r) {
        const QString email = formValue(r, QStringLiteral("email"));
        if (m_codes.value(email) != formValue(r, QStringLiteral("emailcode")))
            return code(4018);
        for (const auto &u : m_users)
            if (u.name == formValue(r, QStringLiteral("name")))
                return code(4013);
        // The password is stored as sent, since later digests are computed from it. New uids count
        // up from 100, and addUser() overwrites, so a test that adds its own user 100 would lose
        // it to the first sign-up.
        User &u = addUser(m_nextUid++, formValue(r, QStringLiteral("name")), email, formValue(r, QStringLiteral("passwd")));
        Json data = Json::object();
        data["name"] = u.name;
        return ok(data);
    });
    h.on("/api/user/login/signup/qq", [this](const FakeRequest &r) {
        User &u = addUser(m_nextUid++, formValue(r, QStringLiteral("name")), QString(), formValue(r, QStringLiteral("passwd")));
        u.qqToken = formValue(r, QStringLiteral("qq_token"));
        Json data = Json::object();
        data["name"] = u.name;
        return ok(data);
    });
    h.on("/api/user/login/signin/qq", [this](const FakeRequest &r) {
        const QString token = formValue(r, QStringLiteral("qq_token"));
        for (const auto &u : m_users)
            if (!u.qqToken.isEmpty() && u.qqToken == token)
                return signedIn(u);
        return code(4004);
    });
    h.on("/api/user/set/tag/qq", [this](const FakeRequest &r) {
        User *u = bySession(r);
        if (!u)
            return code(4000);
        u->qqToken = formValue(r, QStringLiteral("qq_token"));
        return ok();
    });

    // e-mail codes and binding, password recovery and change
    const auto issueCode = [this](const FakeRequest &r) {
        // Both code paths and the sign-up share this table, keyed by e-mail. A newer code replaces
        // the earlier one, and the reply carries the waiting time, not the code.
        m_codes.insert(queryValue(r, QStringLiteral("email")), nextEmailCode);
        return ok(Json(codeWait));
    };
    h.on("/api/user/get/bind_emailcode", issueCode);
    h.on("/api/user/get/retrieve_emailcode", issueCode);
    h.on("/api/user/set/email", [this](const FakeRequest &r) {
        User *u = bySession(r);
        if (!u)
            return code(4000);
        const QString email = queryValue(r, QStringLiteral("email"));
        if (m_codes.value(email) != queryValue(r, QStringLiteral("emailcode")))
            return code(4018);
        u->email = email;
        return ok();
    });
    h.on("/api/user/set/passwd/byemail", [this](const FakeRequest &r) {
        // Works without a session, since the e-mail code stands in for it. The code is checked
        // before the e-mail is looked up, so 4004 means a good code for an address no user has.
        const QString email = queryValue(r, QStringLiteral("email"));
        if (m_codes.value(email) != queryValue(r, QStringLiteral("emailcode")))
            return code(4018);
        for (auto &u : m_users) {
            if (u.email == email) {
                u.passwd = formValue(r, QStringLiteral("passwd"));
                return ok();
            }
        }
        return code(4004);
    });
    h.on("/api/user/set/passwd", [this](const FakeRequest &r) {
        User *u = bySession(r);
        if (!u)
            return code(4000);
        // The old password arrives as a salted digest but the new one as the text to store. The
        // salt stays, so the next sign-in digests the new password with the same salt.
        if (formValue(r, QStringLiteral("old_passwd")) != digest(u->passwd, u->salt))
            return code(4018);
        u->passwd = formValue(r, QStringLiteral("new_passwd"));
        return ok();
    });
    h.on("/api/user/set/name", [this](const FakeRequest &r) {
        User *u = bySession(r);
        if (!u)
            return code(4000);
        u->name = queryValue(r, QStringLiteral("name"));
        return ok();
    });
    h.on("/api/user/set/info", [this](const FakeRequest &r) {
        User *u = bySession(r);
        if (!u)
            return code(4000);
        // All three values are overwritten on every call. One missing from the query is stored as
        // empty text, or as 0 for sex.
        u->icon = queryValue(r, QStringLiteral("icon"));
        u->motto = queryValue(r, QStringLiteral("motto"));
        u->sex = queryValue(r, QStringLiteral("sex")).toLongLong();
        return ok();
    });

    // other users
    h.on("/api/search/user", [this](const FakeRequest &r) {
        Json uids = Json::array();
        // An empty search text matches every user. The order follows the hash, so tests should not
        // depend on it.
        for (const auto &u : m_users)
            if (u.name.contains(queryValue(r, QStringLiteral("str"))))
                uids.push_back(u.uid);
        return ok(uids);
    });
    h.on("/api/user/get/open_info/byuids", [this](const FakeRequest &r) {
        Json list = Json::array();
        // Unknown uids are left out without an error, so the list can be shorter than the request.
        // The rest keep the order asked for.
        for (const QString &uid : r.query.allQueryItemValues(QStringLiteral("uid")))
            if (const User *u = user(uid.toLongLong()))
                list.push_back(infoOf(*u, false));
        return ok(list);
    });

    // bound accounts: the token's JSON text, empty to unbind
    const auto tokenPath = [this](const char *key, QString User::*field) {
        // The key and the field pointer are captured by value because this handler runs long after
        // the call to tokenPath() has returned.
        return [this, key, field](const FakeRequest &r) {
            User *u = bySession(r);
            if (!u)
                return code(4000);
            // Comes after the session check, so a call with an expired session does not use up a
            // queued failure.
            if (!tokenSaveFailures.isEmpty())
                return tokenSaveFailures.takeFirst();
            (u->*field) = formValue(r, QString::fromLatin1(key));
            return ok();
        };
    };
    h.on("/api/user/set/token_alidrive", tokenPath("token_alidrive", &User::tokenAliDrive));
    // The path spells baiduPan with a capital, while the form field is all lower case.
    h.on("/api/user/set/token_baiduPan", tokenPath("token_baidupan", &User::tokenBaiduPan));
    h.on("/api/user/set/token_bili", tokenPath("token_bili", &User::tokenBili));
}
