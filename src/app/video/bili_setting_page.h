#pragma once

#include "plugin/bili/bili_entities.h"
#include "quillon/componets/global/button.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class BiliPlugin_c;
class UserStore;

// The video-site settings page ("/plugins/bilibiliSetting", "Bili设置"): the bound
// account's block (its record, loaded when the page is made and after every binding
// and unbinding) and the buttons that bind, rebind and unbind it. Made by its route
// over the user's record (none: nothing bound) and the site's client that loads the
// account's record (none: no record).
class BilibiliSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    // the user's record holds a bound account (whether or not its record loads)
    Q_PROPERTY(bool bound READ bound NOTIFY changed)
    Q_PROPERTY(QString explain READ explain NOTIFY changed)
    Q_PROPERTY(MyAsyncTap *rebind READ rebind CONSTANT)
    // a bound account shown without asking anyone, for people to look at
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY changed)
public:
    BilibiliSetting(UserStore *user, BiliPlugin_c *bili, QObject *parent = nullptr);
    ~BilibiliSetting() override;

    static QString title() { return QStringLiteral("Bili设置"); }

    bool bound() const;
    QString explain() const;
    const std::optional<BiliUserInfo_c> &account() const { return m_account; }
    MyAsyncTap *rebind() const { return m_rebind.get(); }
    bool demo() const { return m_demo; }
    void setDemo(bool on);

    // Loads the account's record into the page; the newest load wins.
    Q_INVOKABLE void getBiliUserInfo();
    QCoro::Task<> getBiliUserInfoDo();
    // The QR sign-in sheet ("扫码绑定账号", "重新绑定账号"); completes when it closes.
    Q_INVOKABLE void showQrcode();
    QCoro::Task<> showQrcodeDo();
    // "解绑账号": asks, then removes the bound account.
    Q_INVOKABLE void unbind();
    QCoro::Task<> unbindDo();

signals:
    void changed();

private:
    QPointer<UserStore> m_user;
    BiliPlugin_c *m_bili;
    std::optional<BiliUserInfo_c> m_account;
    bool m_demo = false;
    Generation m_loads;
    std::unique_ptr<MyAsyncTap> m_rebind;
    AliveToken m_alive;
};
