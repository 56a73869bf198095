/*
 * Guards the profile page against guests and turns the user store's record into the texts, picture
 * and progress the page shows. The getters compute from the record at each call, and the store's
 * userChanged is passed on so that their readers ask again; the e-mail row is fixed at
 * construction. Refresh, icon change and sign-out are coroutines that wait on the store, so they
 * test a watch or a guarded pointer before touching an object that may have gone meanwhile.
 */
#include "app/user/user_info_page.h"

#include "manager/view_str.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/playlists/playlist_store.h"
#include "store/user/user_icon.h"
#include "store/user/user_store.h"

namespace {

std::function<bool()> &signedInSource()
{
    static std::function<bool()> s;
    return s;
}

QCoro::Task<bool> loadFavorites(QPointer<PlaylistStore> playlists)
{
    if (!playlists)
        co_return false;
    auto load = playlists->load_playlist_favory();
    co_return co_await load;
}

} // namespace

// ---------------------------------------------------------------- guard

const std::shared_ptr<UserInfoMiddleware_c> &UserInfoMiddleware_c::shared()
{
    static const auto guard = std::make_shared<UserInfoMiddleware_c>();
    return guard;
}

void UserInfoMiddleware_c::setSignedIn(std::function<bool()> source)
{
    signedInSource() = std::move(source);
}

std::optional<QString> UserInfoMiddleware_c::redirect(const QString &)
{
    // Calling an empty std::function throws, so the source is tested first; without one the answer
    // is the login route.
    const bool in = signedInSource() && signedInSource()();
    if (in)
        return std::nullopt;
    return QStringLiteral("/user/login");
}

// ---------------------------------------------------------------- page

UserInfoPage::UserInfoPage(UserStore *user, PlaylistStore *playlists, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(user)
    , m_navigator(navigator)
{
    // Captures a guarded pointer to the playlist store, so a call after the store is gone yields
    // false.
    m_loadFavorites = [playlists = QPointer<PlaylistStore>(playlists)] { return loadFavorites(playlists); };
    if (m_store)
        connect(m_store, &UserStore::userChanged, this, &UserInfoPage::userChanged);
    // Read once, to match the CONSTANT properties: a later userChanged leaves this row as it is.
    const QString email = m_store ? m_store->user().email : QString();
    m_offersBinding = email.isEmpty();
    m_emailLine = QStringLiteral("• 邮箱: ") + (email.isEmpty() ? QStringLiteral("未绑定") : email);
    if (navigator)
        m_place.take(*navigator); // made while its page is pushed: the top page is this one
}

UserStore *UserInfoPage::store() const
{
    return m_store.data();
}

QString UserInfoPage::name() const
{
    return store() ? store()->name() : QString();
}

QString UserInfoPage::uidLine() const
{
    // -1 stands in for a missing store; a uid of 0 or below gives an empty line instead of a
    // number.
    const qint64 uid = store() ? store()->uid() : -1;
    return uid > 0 ? QStringLiteral("UID: ") + QString::number(uid) : QString();
}

QUrl UserInfoPage::iconUrl() const
{
    return store() ? store()->iconUrl() : MyUserIcon_c::imageUrl(MyUserIcon_c::source(MySrcPlain_c()));
}

QString UserInfoPage::sexText() const
{
    const qint64 sex = store() ? store()->user().sex : -1;
    if (sex == 1)
        return WvnViewStr_e::sex_boy();
    if (sex == 2)
        return WvnViewStr_e::sex_girl();
    return {};
}

QString UserInfoPage::levelText() const
{
    return QStringLiteral("LV ") + QString::number(store() ? store()->user().level : 0);
}

QString UserInfoPage::expText() const
{
    const qint64 level = store() ? store()->user().level : 0;
    const qint64 exp = store() ? store()->user().experience : 0;
    return QString::number(exp) + QStringLiteral(" / ") + QString::number(UserStore::getLeveNeedExp(level));
}

// Not clamped: 50 of a needed 200 gives 0.25, and 300 gives 1.5. Zero or negative experience
// returns 0 before the division.
double UserInfoPage::expFraction(qint64 experience, qint64 level)
{
    if (experience <= 0)
        return 0;
    return double(experience) / double(UserStore::getLeveNeedExp(level));
}

double UserInfoPage::expFraction() const
{
    return store() ? expFraction(store()->user().experience, store()->user().level) : 0;
}

QString UserInfoPage::motto() const
{
    return store() ? store()->user().motto : QString();
}

QString UserInfoPage::qqLine() const
{
    const bool tied = store() && store()->user().has_tag_qq;
    return QStringLiteral("• QQ: ") + (tied ? QStringLiteral("已绑定") : QStringLiteral("未绑定"));
}

bool UserInfoPage::open(const QString &route) const
{
    if (m_busy)
        return false;
    if (m_navigator)
        m_navigator->open(route);
    return true;
}

// The record loads first, and the favourites only when that succeeded. The watch is tested before
// m_loadFavorites is read, as the page may close during the first wait; nothing of the page is
// used after the second.
QCoro::Task<bool> UserInfoPage::refresh()
{
    UserStore *user = store();
    if (!user || !user->assertLoginDoTip())
        co_return false;
    const auto alive = m_alive.watch();
    auto reload = user->getUserInfo(MyLoadPlain_e::NetOrCache, false);
    const bool info = co_await reload;
    if (!alive || !info)
        co_return false;
    if (!m_loadFavorites)
        co_return false;
    auto favorites = m_loadFavorites();
    co_return co_await favorites;
}

void UserInfoPage::startRefresh()
{
    // Page and watch go in as parameters because a coroutine copies those into its frame, while
    // captures would be gone with this temporary lambda once the statement ends.
    detach(
        [](UserInfoPage *self, AliveToken::Watch alive) -> QCoro::Task<> {
            auto running = self->refresh();
            const bool ok = co_await running;
            if (alive)
                emit self->refreshed(ok);
        }(this, m_alive.watch()),
        "UserInfoPage.refresh");
}

void UserInfoPage::changeIcon(const QString &locator)
{
    detach(changeIconDo(locator), "UserInfoPage.changeIcon");
}

QCoro::Task<> UserInfoPage::changeIconDo(QString locator)
{
    UserStore *user = store();
    if (!user || !user->isLogin() || locator.isEmpty())
        co_return;
    const MySrcPlain_c before = user->user().icon;
    const MySrcPlain_c picked = UserDataEntity_c::iconFrom(locator);
    // The uid and the picked icon are what a refusal is later checked against: with A picked and
    // then B, a refusal of A finds B in the record and leaves it.
    const qint64 uid = user->uid();
    user->setIconLocal(picked);
    const QPointer<UserStore> target(user);
    // Motto and sex go along with the values they have. After the wait only locals are used, so a
    // refusal is undone even when the page has closed.
    auto saving = user->post_setInfo(picked.toString(), user->user().motto, user->user().sex);
    const bool saved = co_await saving;
    // refused: the icon shown before comes back, unless the account or its icon changed meanwhile
    if (saved || !target || target->uid() != uid || target->user().icon.toString() != picked.toString())
        co_return;
    target->setIconLocal(before);
}

void UserInfoPage::signOut()
{
    detach(signOutDo(), "UserInfoPage.signOut");
}

QCoro::Task<> UserInfoPage::signOutDo()
{
    const auto alive = m_alive.watch();
    const auto confirmed = std::make_shared<bool>(false);
    MyAlertOptions o;
    o.onConfirm = [confirmed] {
        *confirmed = true;
        MySheets::get().back();
        return std::optional<QVariant>();
    };
    auto asking = MySheets::showAlert(WvnViewStr_e::alert_signOut(), std::move(o));
    co_await asking;
    // m_busy is set only after a confirmation, so a second alert can already be open; confirming
    // it while the first sign-out runs ends here.
    if (!*confirmed || !alive || m_busy)
        co_return;
    m_busy = true;
    emit busyChanged();
    if (const QPointer<UserStore> user = m_store) {
        auto out = user->signOut();
        co_await out;
    }
    if (!alive)
        co_return;
    m_busy = false;
    emit busyChanged();
    m_place.back();
}
