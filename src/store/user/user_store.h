#pragma once

#include "entity/user_data_entity.h"
#include "manager/net_manager.h"
#include "quillon/store/store.h"
#include "quillon/util/async.h"
#include "store/user/user_ports.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class MyLogger;

// Whether a user is signed in to the maker's service and who: the sign-in with a
// salted digest, the sign-in kept across runs in three protected settings rows, the
// silent sign-in the network client asks for on code 4000, sign-out, the user's
// information, the account calls, and the tokens of the user's bound drive and
// video-site accounts.
//
// The password of the silent sign-in becomes the stored one only once a sign-in
// with it succeeded. A sign-in of another account than the one the store holds
// drops the old account's cookie, cached information and password first, so a
// later 4000 can never sign in the wrong account.
class UserStore : public MyStore, public ISignInPort, public IAccountTokensPort {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY isLoginChanged)
    Q_PROPERTY(qint64 uid READ uid NOTIFY userChanged)
    Q_PROPERTY(QString name READ name NOTIFY userChanged)
    Q_PROPERTY(QString icon READ iconText NOTIFY userChanged)
    // The avatar's picture (the built-in one without an avatar), for the avatar views.
    Q_PROPERTY(QUrl iconUrl READ iconUrl NOTIFY userChanged)
public:
    explicit UserStore(QObject *parent = nullptr);
    ~UserStore() override;

    // The registered store; nullptr before one is made.
    static UserStore *to();
    static const MyLogger &mylog(); // "UserStore"

    // Installed by the application root.
    UserStorePorts ports;

    bool isLogin() const { return m_isLogin; }
    // The current user; every field at its default (uid -1) before a sign-in.
    const UserDataEntity_c &user() const { return m_user; }
    qint64 uid() const { return m_user.uid; }
    QString name() const { return m_user.name; }
    QString iconText() const { return m_user.icon.toString(); }
    QUrl iconUrl() const;

    void buildInstance();

    // Restores the stored session without a sign-in request; runs once at start-up.
    QCoro::Task<> initDo() override;

    // --- sign-in

    // Salt, digest, sign-in; the password is kept for the silent sign-in once it signed in.
    QCoro::Task<bool> signIn(QString passwd, std::optional<qint64> uid = std::nullopt,
                             std::optional<QString> name = std::nullopt, std::optional<QString> email = std::nullopt,
                             bool doTip = true, bool doShowSnakeBar = true);
    // The salt of the first identity given: a uid of 1 or more, else a name, else an e-mail.
    QCoro::Task<std::optional<QString>> getPasswdSolt(std::optional<QString> email, std::optional<QString> name,
                                                      std::optional<qint64> uid, bool doErrTip = true);
    // The second half of signIn: sends the digest. `passwd`, when given, is the plain
    // password the digest was made from, kept once the sign-in succeeded.
    QCoro::Task<bool> signIn_passwd_last(QString passwdDigest, std::optional<qint64> uid, std::optional<QString> name,
                                         std::optional<QString> email, bool doTip, bool doShowSnakeBar,
                                         std::optional<QString> passwd = std::nullopt);
    // Asks the service for a sign-in cookie and stores it; true when one was stored.
    QCoro::Task<bool> setAutoSignIn(QString name, qint64 uid, std::optional<QString> passwd_last = std::nullopt,
                                    std::optional<QString> qq_token = std::nullopt);
    // After a sign-in: the token into the network client, the saved sign-in, the
    // user's information and the other stores' sign-in steps.
    QCoro::Task<> signIn_todo(QString jwt, bool save, bool doShowSnakeBar, bool isInitApp = false);
    // The silent sign-in: with the stored cookie when there is one (a rejected cookie
    // is not followed by a password sign-in), else with the kept password.
    QCoro::Task<bool> flushSignIn() override;
    // The user's information from the service and/or its cached row, by the plan.
    // doErrTip: a failed call is told with a toast (off when the program asks by itself)
    QCoro::Task<bool> getUserInfo(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache, bool showSnakeBar = true,
                                  bool doErrTip = true);

    // --- sign-out

    // Forgets the session at once (the other stores' sign-out steps follow).
    QCoro::Task<> signOut_todo();
    // signOut_todo, then the toast "已退出登录".
    QCoro::Task<> signOut();

    // Before the program talks to another service: signed out here, the stored
    // cookie and information removed and the stored password and token cleared, all
    // written before this completes. The service is not asked.
    QCoro::Task<> forgetSignIn();
    // A password recovered by e-mail becomes the kept one (and goes into the protected
    // sign-in row) only for the signed-in account whose own address it was; true when taken.
    QCoro::Task<bool> adoptRecoveredPasswd(QString email, QString passwd);
    // The shown avatar, changed at once in the record (not on the service).
    void setIconLocal(const MySrcPlain_c &icon);

    // --- account calls

    // The e-mail code is six digits of text: a leading zero is part of it.
    QCoro::Task<bool> signUp(QString email, QString emailcode, QString passwd, QString name);
    QCoro::Task<bool> signUp_byqq(QString passwd, QString qq_token, QString name);
    // reRespState, when given, gets the reply's code (4004: no account has this QQ identity).
    QCoro::Task<bool> signIn_byqq(QString qq_token, bool doTip = true, std::shared_ptr<MyObj_c<int>> reRespState = {});
    QCoro::Task<bool> post_bindQQ(QString qq_token);
    QCoro::Task<bool> post_bindEmail(QString email, QString emailcode);
    // Seconds before another code may be asked (also after "too many requests"); none on failure.
    QCoro::Task<std::optional<qint64>> load_bindEmailCode(QString email);
    QCoro::Task<std::optional<qint64>> load_retrieveEmailCode(QString email);
    // The new password travels in the body, never in the address.
    QCoro::Task<bool> post_retrieve_passwd_byEmail(QString email, QString emailcode, QString passwd);
    // Sends the old password's salted digest and the new password.
    QCoro::Task<bool> post_reset_passwd(QString newPasswd, QString oldPasswd);
    QCoro::Task<bool> post_setUserName(QString name);
    QCoro::Task<bool> post_setInfo(QString icon, QString motto, qint64 sex);
    // Users matching a text; an empty list when none matched, none on failure.
    QCoro::Task<std::optional<QList<UserDataEntity_c>>> load_search(QString str);
    QCoro::Task<std::optional<QList<UserDataEntity_c>>> load_user_byuids(QList<qint64> uids);

    // True when signed in; otherwise the toast "请登录账号" when asked.
    bool assertLoginDoTip(bool showToast = true);
    // True when signed in; otherwise asks the view for the sign-in alert (loginAlert).
    bool assertLoginDoAlert();

    // The experience a level needs: 77 below 1, then 777 … 77777 for levels 1 to 6, 77777 above.
    static qint64 getLeveNeedExp(qint64 level);

    // --- bound accounts

    // A binding, a rebinding or an unbinding (none) by the user: a renewal of the
    // account's token still under way is dropped. The user's information is loaded
    // again whatever the reply.
    QCoro::Task<bool> post_setAliDriveToken(std::optional<AliDriveToken_c> token);
    QCoro::Task<bool> post_setBaiduPanToken(std::optional<BaiduPanToken_c> token);
    QCoro::Task<bool> post_setBiliToken(std::optional<BiliToken_c> token);
    // The Authorization value of the bound AliDrive account, renewed first when it
    // expires within refreshLeadS, or when forced (doReflush): with `rejected`, the value
    // a drive just refused, only while the token still is that one, so requests refused
    // together share one renewal. None without a binding or when renewing failed.
    //
    // One renewal per account at a time. A renewed token goes into the user's record at
    // once and is kept in a protected row until the service holds it: a reload never
    // puts an older token in its place, and a failed save is sent again with the next
    // request. A renewal begun before the account was bound anew, unbound or signed out
    // is dropped. When the drive refuses a renewal, the record is read again and a newer
    // token there (renewed elsewhere) is used.
    QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool doReflush = false,
                                                                std::optional<QString> rejected = std::nullopt) override;
    // The bound Baidu Pan account's access token, renewed as above.
    QCoro::Task<std::optional<QString>> getBaiduPanAuthorization(bool doReflush = false,
                                                                std::optional<QString> rejected = std::nullopt);
    std::optional<QString> biliCookieStr() override;

    // A drive token is renewed this long before it expires, so no request goes out with a lapsed one.
    static constexpr qint64 refreshLeadS = 60;

    // The password's salted digest: SHA-512 of the UTF-8 password followed by the salt, lower-case hex.
    static QString passwdDigest(const QString &passwd, const QString &salt);

signals:
    // A drive token's renewal ended (either way): requests that waited for it go on.
    void driveTokenRefreshed();
    void isLoginChanged();
    void userChanged();
    // The welcome snack bar: title, the user's name, the avatar's source text.
    void signInWelcome(const QString &title, const QString &message, const QString &icon);
    // The sign-in alert: its title, content, confirm button and the route the button opens.
    void loginAlert(const QString &title, const QString &content, const QString &confirm, const QString &route);

private:
    void setLogin(bool on);
    void setUser(UserDataEntity_c user);
    // Takes the identity a sign-in answered with; another account than the current
    // one starts from a fresh record and drops the old one's stored rows.
    void adoptIdentity(qint64 uid, const QString &name, bool keepCookie);
    QCoro::Task<bool> loadUserFromCache();
    QCoro::Task<bool> loadUserFromNet(MyObj_c<bool> *outOfReach, bool doErrTip = true);
    QCoro::Task<> rewriteSignedOutRow(Generation::Ticket session);
    QCoro::Task<bool> postToken(const char *path, const char *key, std::optional<QString> tokenJson);
    // One drive account's token: where it sits in the record, its renewal and its save.
    // Defined and instantiated in user_store_account.cpp only.
    template<class Token> struct DriveTokenSlot;
    static const DriveTokenSlot<AliDriveToken_c> &aliSlot();
    static const DriveTokenSlot<BaiduPanToken_c> &baiduSlot();
    // A bound drive's authorisation, its token renewed first when due (or forced).
    template<class Token>
    QCoro::Task<std::optional<QString>> driveAuthorization(const DriveTokenSlot<Token> &slot, bool force,
                                                           std::optional<QString> rejected);
    template<class Token> QCoro::Task<std::optional<QString>> renewDriveToken(const DriveTokenSlot<Token> &slot, Token token);
    // Sends the renewed token the service does not hold yet; one save per account at a time.
    template<class Token> QCoro::Task<> saveRenewedToken(const DriveTokenSlot<Token> &slot);
    template<class Token> QCoro::Task<bool> setDriveToken(const DriveTokenSlot<Token> &slot, std::optional<Token> token);
    // A record read from the service or the cache keeps a renewed token the service does
    // not hold yet; once it holds that one (or a newer) the renewed one is done with.
    void keepRenewedTokens(UserDataEntity_c &read);
    void writeRenewedTokens();
    void dropRenewedTokens();
    QCoro::Task<> loadRenewedTokens(qint64 uid);
    QCoro::Task<std::optional<qint64>> loadEmailCode(const char *path, QString email, MyErrTipStr_c table);

    // one renewal per drive account at a time: refresh tokens rotate, so a second
    // renewal with the same refresh token would fail (0 the first drive, 1 the second)
    bool m_driveRefreshing[2] = {false, false};
    bool m_driveSaving[2] = {false, false};
    // the refresh token of the last renewal that failed: the requests that waited for it get none
    QString m_driveRenewFailed[2];
    // moves on when the user binds, rebinds or unbinds an account: a renewal begun before is dropped
    Generation m_driveBinding[2];
    // renewed tokens the service has not taken yet (also in the protected row UserDriveTokens)
    std::optional<AliDriveToken_c> m_renewedAli;
    std::optional<BaiduPanToken_c> m_renewedBaidu;
    bool m_isLogin = false;
    UserDataEntity_c m_user;
    // Moves on at sign-out and when another account signs in: answers meant for the
    // account before are dropped.
    Generation m_identity;
    AliveToken m_alive;
};
