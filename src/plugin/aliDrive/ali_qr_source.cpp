/*
 * Turns a scanned QR code into a stored drive token through AliDrivePlugin_c. poll() notes a
 * successful sign-in together with its authCode, and complete() uses up that pair, so it has to
 * follow a Confirmed poll. The order at the end is exchange, store, then onBound.
 */
#include "plugin/aliDrive/ali_qr_source.h"

#include "plugin/aliDrive/ali_drive_plugin.h"
#include "quillon/manager/popup.h"

AliQrSource::AliQrSource(StoreFn store, std::function<void()> onBound)
    : m_store(std::move(store))
    , m_onBound(std::move(onBound))
{
}

QCoro::Task<std::optional<IQrLoginSource::Code>> AliQrSource::fetchCode()
{
    auto asking = AliDrivePlugin_c::to().getLoginQrCodeUrl();
    const auto code = co_await asking;
    if (!code)
        co_return std::nullopt;
    // the service's qrCodeUrl is the address of the code's picture
    co_return Code{code->first, code->second, true};
}

QCoro::Task<IQrLoginSource::Poll> AliQrSource::poll(QString key)
{
    auto asking = AliDrivePlugin_c::to().getLoginQrCodeStatu(std::move(key));
    const std::optional<AliDriveQrStatus_c> got = co_await asking;
    // A failed status request counts as Waiting, so one lost reply does not end the sign-in.
    if (!got)
        co_return Poll::Waiting;
    if (got->status == u"LoginSuccess") {
        m_confirmed = true;
        m_authCode = got->authCode;
        co_return Poll::Confirmed;
    }
    if (got->status == u"QRCodeExpired")
        co_return Poll::Expired;
    if (got->status == u"ScanSuccess")
        co_return Poll::Scanned;
    co_return Poll::Waiting;
}

QCoro::Task<> AliQrSource::complete()
{
    // Both fields are emptied before the first await, so a code is exchanged at most once; a
    // second call gets the missing-info toast.
    const std::optional<QString> code = std::exchange(m_authCode, std::nullopt);
    if (!std::exchange(m_confirmed, false) || !code || code->isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("缺失阿里云盘账号验证信息"));
        co_return;
    }
    // The callbacks are copied so that nothing after the await reads a member.
    const StoreFn store = m_store;
    const std::function<void()> onBound = m_onBound;
    auto exchanging = AliDrivePlugin_c::to().refreshAccessToken(*code, std::nullopt);
    const std::optional<AliDriveToken_c> token = co_await exchanging;
    if (!token) {
        MyPopup::showSWinToast(QStringLiteral("阿里云盘账号绑定失败"));
        co_return;
    }
    if (store) {
        auto storing = store(token);
        co_await storing;
    }
    if (onBound)
        onBound();
}
