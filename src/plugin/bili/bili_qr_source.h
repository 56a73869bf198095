#pragma once

#include "entity/tokens.h"
#include "plugin/bili/bili_plugin.h"
#include "plugin/qrlogin/qr_login.h"

#include <functional>

// The video site's side of a QR sign-in: the login host's code and poll, and the
// bound account kept with the user's record once the user confirms.
class BiliQrSource final : public IQrLoginSource {
public:
    // Keeps the account (the user store's post_setBiliToken), awaited before onBound.
    using StoreFn = std::function<QCoro::Task<bool>(std::optional<BiliToken_c>)>;

    BiliQrSource(StoreFn store, std::function<void()> onBound);

    QCoro::Task<std::optional<Code>> fetchCode() override;
    QCoro::Task<Poll> poll(QString key) override;
    QCoro::Task<> complete() override;
    QString scanTip() const override { return QStringLiteral("请打开Bili客户端扫码绑定账号"); }
    QString confirmTip() const override { return QStringLiteral("请在Bili客户端确认登录"); }

    static constexpr qint64 codeSignedIn = 0;
    static constexpr qint64 codeExpired = 86038;
    static constexpr qint64 codeScanned = 86090;
    static constexpr qint64 codeWaiting = 86101;

private:
    StoreFn m_store;
    std::function<void()> m_onBound;
    std::optional<BiliQrPoll_c> m_confirmed; // what the confirming poll gave
};
