/*
 * Shows which Bili account is bound and lets the user bind, rebind or remove it. Whether one is
 * bound comes from the token in the user's record, while the name and rank come from a separate
 * query kept in m_account, so unbinding ends with a new query. Demo mode replaces both with a
 * fixed sample account.
 */
#include "app/video/bili_setting_page.h"

#include "app/qrlogin/qr_login_sheet.h"
#include "plugin/bili/bili_plugin.h"
#include "plugin/bili/bili_qr_source.h"
#include "quillon/manager/sheet.h"
#include "store/user/user_store.h"

#include <QPointer>

namespace {

// A new binding's token into the user's record.
QCoro::Task<bool> storeBiliToken(QPointer<UserStore> user, std::optional<BiliToken_c> token)
{
    if (!user)
        co_return false;
    auto storing = user->post_setBiliToken(std::move(token));
    co_return co_await storing;
}

} // namespace

BilibiliSetting::BilibiliSetting(UserStore *user, BiliPlugin_c *bili, QObject *parent)
    : QObject(parent)
    , m_user(user)
    , m_bili(bili)
    , m_rebind(std::make_unique<MyAsyncTap>())
{
    m_rebind->setAction([this] { return showQrcodeDo(); });
    // A change of the record only re-emits changed(); m_account keeps its value until the next
    // load ends.
    if (user)
        connect(user, &UserStore::userChanged, this, &BilibiliSetting::changed);
    getBiliUserInfo();
}

BilibiliSetting::~BilibiliSetting() = default;

void BilibiliSetting::setDemo(bool on)
{
    if (m_demo == on)
        return;
    m_demo = on;
    // A load begun before the switch now holds an old ticket and can no longer overwrite the
    // account set here.
    m_loads.invalidate();
    m_account = on ? std::optional<BiliUserInfo_c>(BiliUserInfo_c{9527, QStringLiteral("演示账号"), QStringLiteral("正式会员")})
                   : std::nullopt;
    emit changed();
}

bool BilibiliSetting::bound() const
{
    if (m_demo)
        return true;
    return m_user && m_user->user().biliToken.has_value();
}

QString BilibiliSetting::explain() const
{
    const QString head = QStringLiteral("[BETA] 绑定Bili账号，提高音质和视频MV画质\n\n");
    if (!m_account)
        return head + QStringLiteral("• 未绑定账号");
    return head + QStringLiteral("• ") + m_account->uname + QStringLiteral(" - ") + m_account->rank;
}

void BilibiliSetting::getBiliUserInfo()
{
    detach(getBiliUserInfoDo(), "BilibiliSetting.getBiliUserInfo");
}

QCoro::Task<> BilibiliSetting::getBiliUserInfoDo()
{
    const AliveToken::Watch alive = m_alive.watch();
    // Taken before the wait: when a second load starts during the first, only the second's ticket
    // is current, and the first's answer is dropped whichever arrives last.
    const Generation::Ticket ticket = m_loads.next();
    std::optional<BiliUserInfo_c> account;
    if (m_bili) {
        auto asking = m_bili->getUserInfo();
        account = co_await asking;
    }
    // gone, or a later load (after a binding) owns the box
    if (!alive || !m_loads.isCurrent(ticket) || m_demo)
        co_return;
    // An empty answer is stored too, which turns explain() back to its unbound line.
    m_account = std::move(account);
    emit changed();
}

void BilibiliSetting::showQrcode()
{
    detach(showQrcodeDo(), "BilibiliSetting.showQrcode");
}

QCoro::Task<> BilibiliSetting::showQrcodeDo()
{
    const QPointer<BilibiliSetting> self(this);
    // The callbacks hold guarded pointers instead of this, so a token can still be stored after
    // the page has gone; only the reload is skipped then.
    auto source = std::make_shared<BiliQrSource>(
        [user = m_user](std::optional<BiliToken_c> token) { return storeBiliToken(user, std::move(token)); },
        [self] {
            if (self)
                self->getBiliUserInfo();
        });
    auto showing = showQrLoginSheet(QStringLiteral("扫码登录Bili"), std::move(source));
    co_await showing;
}

void BilibiliSetting::unbind()
{
    detach(unbindDo(), "BilibiliSetting.unbind");
}

QCoro::Task<> BilibiliSetting::unbindDo()
{
    const QPointer<BilibiliSetting> self(this);
    MyAlertOptions options;
    options.onConfirmAsync = [self, user = m_user]() -> QCoro::Task<std::optional<QVariant>> {
        // the alert that asked, closed once the account is gone
        const QPointer<MySheet> alert = MySheets::get().top();
        if (user) {
            auto removing = user->post_setBiliToken(std::nullopt);
            co_await removing;
        }
        // Runs after the removal, so the query is not made while the old token is still in the
        // record, and before the alert closes.
        if (self) {
            auto reloading = self->getBiliUserInfoDo();
            co_await reloading;
        }
        if (alert)
            MySheets::get().close(alert);
        co_return QVariant(true);
    };
    auto asking = MySheets::showAlert(QStringLiteral("是否解绑Bili账号"), std::move(options));
    co_await asking;
}
