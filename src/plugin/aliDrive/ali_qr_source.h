#pragma once

#include "entity/tokens.h"
#include "plugin/qrlogin/qr_login.h"

#include <functional>

// The first drive's side of a QR binding: the maker's service issues the code, the
// drive reports its status, and the service exchanges the confirmed code's authCode
// for the drive token, which is kept with the user's record.
class AliQrSource final : public IQrLoginSource {
public:
    // Keeps the token (the user store's post_setAliDriveToken), awaited before onBound.
    using StoreFn = std::function<QCoro::Task<bool>(std::optional<AliDriveToken_c>)>;

    AliQrSource(StoreFn store, std::function<void()> onBound);

    QCoro::Task<std::optional<Code>> fetchCode() override;
    QCoro::Task<Poll> poll(QString key) override;
    QCoro::Task<> complete() override;
    QString scanTip() const override { return QStringLiteral("请打开阿里云盘客户端扫码绑定账号"); }
    QString confirmTip() const override { return QStringLiteral("请在阿里云盘客户端确认登录"); }

private:
    StoreFn m_store;
    std::function<void()> m_onBound;
    std::optional<QString> m_authCode;
    bool m_confirmed = false;
};
