#pragma once

#include "quillon/manager/route.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class PlaylistStore;
class UserStore;

// The guard of "/user/info": a guest goes to the login page instead.
class UserInfoMiddleware_c : public MyRouteMiddleware {
public:
    static const std::shared_ptr<UserInfoMiddleware_c> &shared();
    std::optional<QString> redirect(const QString &route) override;
    // Whether someone is signed in (the root asks its user store); none: a guest.
    static void setSignedIn(std::function<bool()> source);
};

// "/user/info": the signed-in user's profile and account, read from the user store's
// record as it changes; the icon change, the refresh, and sign-out.
class UserInfoPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserInfoPageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QString name READ name NOTIFY userChanged)
    Q_PROPERTY(QString uidLine READ uidLine NOTIFY userChanged)
    Q_PROPERTY(QUrl iconUrl READ iconUrl NOTIFY userChanged)
    Q_PROPERTY(QString sexText READ sexText NOTIFY userChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY userChanged)
    Q_PROPERTY(QString expText READ expText NOTIFY userChanged)
    Q_PROPERTY(double expFraction READ expFraction NOTIFY userChanged)
    Q_PROPERTY(QString motto READ motto NOTIFY userChanged)
    Q_PROPERTY(QString qqLine READ qqLine NOTIFY userChanged)
    // the e-mail row is read when the account block is built
    Q_PROPERTY(QString emailLine READ emailLine CONSTANT)
    Q_PROPERTY(bool offersEmailBinding READ offersEmailBinding CONSTANT)
    // signing out: the rows that leave the page wait
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // Made by its route while its page is pushed; the favourites reload from `playlists`,
    // and the page that closes is the top one of `navigator` (none: nothing opens or closes).
    UserInfoPage(UserStore *user, PlaylistStore *playlists, MyRoute_c *navigator, QObject *parent = nullptr);

    QString name() const;
    QString uidLine() const;
    QUrl iconUrl() const;
    QString sexText() const;
    QString levelText() const;
    QString expText() const;
    double expFraction() const;
    QString motto() const;
    QString qqLine() const;
    QString emailLine() const { return m_emailLine; }
    bool offersEmailBinding() const { return m_offersBinding; }

    // The progress of an experience towards a level; the bar clamps it.
    static double expFraction(qint64 experience, qint64 level);

    bool busy() const { return m_busy; }
    // The favourite list's reload after a refresh; the playlist store's by default.
    void setLoadFavorites(std::function<QCoro::Task<bool>()> load) { m_loadFavorites = std::move(load); }

    // Pulling a list down: true when the record and the favourites were loaded.
    QCoro::Task<bool> refresh();
    Q_INVOKABLE void startRefresh();
    // A picture chosen and cropped through the icon: shown at once, then saved on the
    // service; a refusal puts the icon shown before back.
    Q_INVOKABLE void changeIcon(const QString &locator);
    QCoro::Task<> changeIconDo(QString locator);
    // A page of the account; nothing while the page signs out. False when nothing opened.
    Q_INVOKABLE bool open(const QString &route) const;
    Q_INVOKABLE void signOut();
    QCoro::Task<> signOutDo();

signals:
    void userChanged();
    void refreshed(bool ok);
    void busyChanged();

private:
    UserStore *store() const;

    QPointer<UserStore> m_store;
    QString m_emailLine;
    bool m_offersBinding = false;
    QPointer<MyRoute_c> m_navigator;
    MyRoutePlace m_place; // the page this state closes
    bool m_busy = false;
    std::function<QCoro::Task<bool>()> m_loadFavorites;
    AliveToken m_alive;
};
