#include "plugin/bili/bili_qr_source.h"

#include "quillon/manager/popup.h"

BiliQrSource::BiliQrSource(StoreFn store, std::function<void()> onBound)
    : m_store(std::move(store))
    , m_onBound(std::move(onBound))
{
}

QCoro::Task<std::optional<IQrLoginSource::Code>> BiliQrSource::fetchCode()
{
    auto asking = BiliPlugin_c::to().getLoginQrcode();
    const auto code = co_await asking;
    if (!code)
        co_return std::nullopt;
    co_return Code{code->first, code->second};
}

QCoro::Task<IQrLoginSource::Poll> BiliQrSource::poll(QString key)
{
    auto asking = BiliPlugin_c::to().tryLoginQrcode(std::move(key));
    std::optional<BiliQrPoll_c> got = co_await asking;
    if (!got)
        co_return Poll::Waiting;
    switch (got->code) {
    case codeSignedIn:
        m_confirmed = std::move(got);
        co_return Poll::Confirmed;
    case codeExpired: co_return Poll::Expired;
    case codeScanned: co_return Poll::Scanned;
    default: co_return Poll::Waiting;
    }
}

QCoro::Task<> BiliQrSource::complete()
{
    const std::optional<BiliQrPoll_c> got = std::exchange(m_confirmed, std::nullopt);
    if (!got || !got->refreshToken || got->cookies.isEmpty() || !m_store) {
        MyPopup::showSWinToast(QStringLiteral("缺失Bili账号验证信息"));
        co_return;
    }
    BiliToken_c token;
    token.token = *got->refreshToken;
    token.cookies = got->cookies;
    const StoreFn store = m_store;
    const std::function<void()> onBound = m_onBound;
    auto storing = store(token);
    co_await storing;
    if (onBound)
        onBound();
}
