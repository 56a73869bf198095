/*
 * Connects two cloud-drive plugins to the user's stored tokens and backs their account settings
 * and file pages. The plugins get functions that ask the user store for an authorization; the
 * settings objects load, show and forget the bound account, and the files objects own the folder
 * lists. Each account load takes a ticket, so a newer load, a demo switch or an unbinding makes an
 * older answer be dropped. Many tasks are detached and can outlive the object that started them,
 * so they hold weak pointers or a watch and test them after waiting.
 */
#include "app/drives/cloud_drive_pages.h"

#include "app/drives/drive_demo.h"
#include "app/cloud/local_song_pick_port.h"
#include "app/drives/drive_search_sheet.h"
#include "app/qrlogin/qr_login_sheet.h"
#include "app/shell/route_table.h"
#include "plugin/aliDrive/ali_qr_source.h"
#include "plugin/aliDrive/ali_drive_upload.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "store/drives/upload_pipeline.h"
#include "store/plugins/plugins_store.h"
#include "store/user/user_store.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

// Without a plugin the answer is nullopt, the same as for a refresh that yields no token, so the
// caller has one failure case to handle.
QCoro::Task<std::optional<AliDriveToken_c>> CloudDriveTokenPort::refreshAliDriveToken(QString refreshToken)
{
    if (!m_ali)
        co_return std::nullopt;
    auto asking = m_ali->refreshAccessToken(std::nullopt, std::move(refreshToken));
    co_return co_await asking;
}

QCoro::Task<std::optional<BaiduPanToken_c>> CloudDriveTokenPort::refreshBaiduPanToken(QString refreshToken)
{
    if (!m_baidu)
        co_return std::nullopt;
    auto asking = m_baidu->refreshAccessToken(std::move(refreshToken));
    co_return co_await asking;
}

namespace {

// A new binding's token into the user's record; its account is not the cached one.
QCoro::Task<bool> storeAliToken(QPointer<UserStore> user, AliDrivePlugin_c *drive, std::optional<AliDriveToken_c> token)
{
    if (!user)
        co_return false;
    // Cleared before the new token is stored, so that a lookup made during the wait does not find
    // the former binding's account.
    if (drive)
        drive->clearCachedUser();
    auto storing = user->post_setAliDriveToken(std::move(token));
    co_return co_await storing;
}

} // namespace

void installCloudDrivePorts(UserStore *users)
{
    // A null store takes the functions out of both plugins again, so they no longer ask for an
    // authorization through it.
    if (!users) {
        AliDrivePlugin_c::setAuthorization({});
        BaiduPanPlugin_c::setAuthorization({});
        return;
    }
    // The plugins hold these functions statically, so they can outlive the store. The weak pointer
    // then makes them answer nullopt.
    QPointer<UserStore> store(users);
    AliDrivePlugin_c::setAuthorization([store](bool doReflush, std::optional<QString> rejected)
                                           -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return std::nullopt;
        co_return co_await store->getAliDriveAuthorization(doReflush, std::move(rejected));
    });
    BaiduPanPlugin_c::setAuthorization([store](bool doReflush, std::optional<QString> rejected)
                                            -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return std::nullopt;
        co_return co_await store->getBaiduPanAuthorization(doReflush, std::move(rejected));
    });
}

QCoro::Task<bool> fetchAliDriveAccountAtStart(AliDrivePlugin_c *drive, bool offline, bool bound)
{
    // Offline, unbound or without a plugin no request is made. The result is false both then and
    // when a request brings no account.
    if (offline || !bound || !drive)
        co_return false;
    AliDrivePlugin_c::InfoArgs args;
    args.doErrTip = false;
    args.enableReTry = true;
    args.enableReTryReflushToken = true;
    auto fetching = drive->getUserDriveInfo(args);
    co_return (co_await fetching).has_value();
}

// ---------------------------------------------------------------- both drives: account

BoundDriveSetting::BoundDriveSetting(QString driveName, UserStore *user, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_driveName(std::move(driveName))
    , m_user(user)
    , m_navigator(navigator)
    , m_rebind(std::make_unique<MyAsyncTap>())
{
    // Whether the drive is bound is read from the user's record, so a change of that record must
    // make the page read its properties again.
    if (user)
        connect(user, &UserStore::userChanged, this, &BoundDriveSetting::changed);
}

BoundDriveSetting::~BoundDriveSetting() = default;

QString BoundDriveSetting::stateText() const
{
    if (!bound())
        return QStringLiteral("未绑定%1账号").arg(m_driveName);
    // There is no text for a loaded account. The failure text is what remains when nothing is
    // loading, so it fits only while there is no account to show.
    return (m_loading ? QStringLiteral("正在获取%1账号信息") : QStringLiteral("%1账号信息获取失败")).arg(m_driveName);
}

void BoundDriveSetting::setDemo(bool on)
{
    if (m_demo == on)
        return;
    m_demo = on;
    // Invalidated before the account changes, so that a load still under way cannot write its
    // answer over the demo account, or back in after the switch.
    m_loads.invalidate();
    setDemoAccount(on);
    // The invalidated load returns before it resets this flag, so it has to be reset here.
    // Switching the demo off leaves the account empty and starts no new load.
    m_loading = false;
    emit changed();
}

void BoundDriveSetting::forgetAccount()
{
    // Both drives end an unbinding here. The ticket goes first, or an answer already on its way
    // would bring the account back.
    m_loads.invalidate();
    clearAccount();
    m_loading = false;
    emit changed();
}

// ---------------------------------------------------------------- first drive: account

AliDriveSetting::AliDriveSetting(UserStore *user, AliDrivePlugin_c *drive, MyRoute_c *navigator, QObject *parent)
    : BoundDriveSetting(QStringLiteral("阿里云盘"), user, navigator, parent)
    , m_drive(drive)
{
    m_rebind->setAction([this] { return showQrcodeDo(); });
    // Started here and not in the base class, because the load needs the plugin that this class
    // holds.
    if (bound())
        getAliUserInfo(false);
}

AliDriveSetting::~AliDriveSetting() = default;

void AliDriveSetting::setDemoAccount(bool on)
{
    // Clearing first also drops the member text, so switching the demo off leaves neither field
    // behind.
    clearAccount();
    if (!on)
        return;
    AliDriveUserInfo_c u;
    u.name = QStringLiteral("演示账号");
    u.defaultDriveId = QStringLiteral("demo-backup");
    u.backupDriveId = QStringLiteral("demo-backup");
    u.resourceDriveId = QStringLiteral("demo-resource");
    m_account = u;
    m_member = memberTextOf(QStringLiteral("svip"));
}

void AliDriveSetting::clearAccount()
{
    m_account.reset();
    m_member.reset();
}

bool AliDriveSetting::hasToken() const
{
    // Read from the user's record on each call and not kept here, so a token stored or removed
    // elsewhere counts at once.
    return m_user && m_user->user().alidriveToken.has_value();
}

QVariantList AliDriveSetting::drives() const
{
    QVariantList out;
    // No account gives an empty list. A drive whose id is missing or empty is left out, and the
    // backup drive comes before the resource drive. The demo account has both ids, so it gives two
    // entries.
    if (!m_account)
        return out;
    if (m_account->backupDriveId && !m_account->backupDriveId->isEmpty())
        out << QVariantMap{{QStringLiteral("title"), QStringLiteral("『备份盘』文件列表")},
                           {QStringLiteral("driveId"), *m_account->backupDriveId}};
    if (m_account->resourceDriveId && !m_account->resourceDriveId->isEmpty())
        out << QVariantMap{{QStringLiteral("title"), QStringLiteral("『资源库』文件列表")},
                           {QStringLiteral("driveId"), *m_account->resourceDriveId}};
    return out;
}

// An empty optional equals none of the strings, so a missing identity and an unknown one both end
// at the last text.
QString AliDriveSetting::memberTextOf(const std::optional<QString> &identity)
{
    if (identity == QStringLiteral("member"))
        return QStringLiteral("普通用户");
    if (identity == QStringLiteral("vip"))
        return QStringLiteral("会员");
    if (identity == QStringLiteral("svip"))
        return QStringLiteral("超级会员");
    return QStringLiteral("『未知用户身份』");
}

void AliDriveSetting::getAliUserInfo(bool doErrTip)
{
    detach(getAliUserInfoDo(doErrTip), "AliDriveSetting.getAliUserInfo");
}

QCoro::Task<> AliDriveSetting::getAliUserInfoDo(bool doErrTip)
{
    if (!m_drive)
        co_return;
    // Two guards for two cases: the watch tells whether this object still exists, the ticket
    // whether this load is still the latest one.
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    emit changed();
    AliDrivePlugin_c::InfoArgs args;
    args.doErrTip = doErrTip;
    args.doReflush = true;
    auto asking = m_drive->getUserDriveInfo(args);
    const std::optional<AliDriveUserInfo_c> account = co_await asking;
    // The watch must be tested first, since the ticket is checked through a member of an object
    // that may be gone. A superseded load leaves the loading flag alone, because it now belongs to
    // whoever took over.
    if (!alive || !m_loads.isCurrent(ticket))
        co_return;
    // Published before the member text is asked for, so the page can list the drives while the
    // second request runs. The loading flag stays on until that one is answered. A failed load
    // sets nullopt here and so clears an earlier account.
    m_account = account;
    emit changed();
    auto vipAsking = m_drive->getUserVipInfo();
    const AliDriveVip_c vip = co_await vipAsking;
    if (!alive || !m_loads.isCurrent(ticket))
        co_return;
    m_member = memberTextOf(vip.identity);
    m_loading = false;
    emit changed();
}

void AliDriveSetting::showQrcode()
{
    detach(showQrcodeDo(), "AliDriveSetting.showQrcode");
}

QCoro::Task<> AliDriveSetting::showQrcodeDo()
{
    const QPointer<AliDriveSetting> self(this);
    // The token callback holds the user store and the plugin, not this object, so a scanned token
    // is stored even when the settings page has gone. Just the reload afterwards needs the page.
    auto source = std::make_shared<AliQrSource>(
        [user = m_user, drive = m_drive](std::optional<AliDriveToken_c> token) {
            return storeAliToken(user, drive, std::move(token));
        },
        [self] {
            if (self)
                self->getAliUserInfo();
        });
    auto showing = showQrLoginSheet(QStringLiteral("扫码登录"), std::move(source));
    co_await showing;
}

void AliDriveSetting::unbind()
{
    detach(unbindDo(), "AliDriveSetting.unbind");
}

QCoro::Task<> AliDriveSetting::unbindDo()
{
    const QPointer<AliDriveSetting> self(this);
    MyAlertOptions options;
    options.onConfirmAsync = [self, user = m_user, drive = m_drive]() -> QCoro::Task<std::optional<QVariant>> {
        // Taken before the first wait, while the alert being confirmed is still the top sheet.
        // Another sheet may lie above it later, so the alert is closed by this pointer and not by
        // its place.
        const QPointer<MySheet> alert = MySheets::get().top();
        if (user) {
            // An empty token stands for no binding: hasToken() looks only at whether the record
            // holds one.
            auto removing = user->post_setAliDriveToken(std::nullopt);
            co_await removing;
        }
        // the account goes with its binding
        if (drive)
            drive->clearCachedUser();
        if (self)
            self->forgetAccount();
        if (alert)
            MySheets::get().close(alert);
        co_return QVariant(true);
    };
    auto asking = MySheets::showAlert(QStringLiteral("是否解绑阿里云盘账号"), std::move(options));
    co_await asking;
}

void AliDriveSetting::openDrive(const QString &driveId)
{
    // All the task needs comes in as parameters, which live in its frame; a captured value would
    // go with the temporary lambda.
    detach([](QPointer<UserStore> user, QPointer<MyRoute_c> navigator, QString driveId) -> QCoro::Task<> {
        std::optional<QString> auth;
        if (user) {
            auto asking = user->getAliDriveAuthorization(false);
            auth = co_await asking;
        }
        // No user store and no authorization end alike, with the request to bind an account first.
        if (!auth) {
            MyPopup::showSWinToast(QStringLiteral("请先绑定阿里云盘账号"));
            co_return;
        }
        if (!navigator)
            co_return;
        auto opening = navigator->toNamed(QStringLiteral("/plugins/aliDrive/list"), driveId);
        co_await opening;
    }(m_user, m_navigator, driveId), "AliDriveSetting.openDrive");
}

AliDriveFiles::AliDriveFiles(PluginsStore *plugins, QObject *parent)
    : QObject(parent)
    , m_plugins(plugins)
{
}

void AliDriveFiles::setDemo(bool on)
{
    // The demo can be switched on once and not off again; afterwards setDriveId() is ignored too.
    if (!on || m_demo)
        return;
    m_demo = true;
    // This list gets an empty drive id and a generated root. init() is not called on it, so the
    // demo starts no load.
    m_list = std::make_unique<AliDriveFolderList>(QString());
    m_list->resetRoot(WvnDriveDemo::demoRoot(AliDriveFolderList::root(), MySrcType_e::AliDrive));
    emit listChanged();
}

void AliDriveFiles::setDriveId(const QString &id)
{
    // The same id keeps the present list, and with it the folder the user has opened. A new list
    // would start at the root again.
    if (m_demo || (m_list && m_list->driveId() == id))
        return;
    std::function<QCoro::Task<>()> upload;
    // Without a bound song picker, a plugins store and a drive id the function stays empty, and
    // the list is made without an upload.
    if (LocalSongPickPort::isBound() && m_plugins && !id.isEmpty())
        upload = [this]() -> QCoro::Task<> {
            auto picking = uploadPicked();
            co_await picking;
        };
    m_list = std::make_unique<AliDriveFolderList>(id, std::move(upload));
    DriveSearchSheet::attach(*m_list);
    emit listChanged();
    // The page is told of the new list before its load starts. An empty id still gives the page a
    // list, but nothing is loaded into it.
    if (!id.isEmpty())
        detach(m_list->init(), "AliDriveFiles.initDo");
}

QCoro::Task<> AliDriveFiles::uploadPicked()
{
    PluginsStore *plugins = m_plugins;
    // A busy controller ends the call before the picker opens, so nobody chooses songs for an
    // upload that cannot begin.
    if (!plugins || !m_list || !LocalSongPickPort::isBound() || DriveUploadRun::busy(plugins->aliDriveUploadController))
        co_return;
    const MyDirEntity_c folder = m_list->stack().current();
    if (folder.entryId.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("文件夹位置获取失败"));
        co_return;
    }
    // Drive id, path and folder are noted before the picker opens, because the user can move on
    // while it is up.
    const QString driveId = m_list->driveId();
    const QString path = AliDriveFolderList::getDirPath(m_list->stack().entries());
    // Kept for comparing addresses and never dereferenced, since the list may be replaced during
    // the wait.
    const AliDriveFolderList *list = m_list.get();
    const auto alive = m_alive.watch();
    auto picking = LocalSongPickPort::bound()(true);
    const std::optional<QList<SongEntity_c>> songs = co_await picking;
    // No answer and an empty choice both end quietly; the watch comes first because the lines
    // below use members.
    if (!alive || !songs || songs->isEmpty())
        co_return;
    // the songs go where the user stood when picking: a page that moved on meanwhile drops them
    plugins = m_plugins;
    // The list differs after a change of drive, the folder id after the user has opened another
    // folder in the same list. The plugins store is read again because it may have gone during the
    // wait.
    if (!plugins || m_list.get() != list || m_list->stack().currentId() != folder.entryId) {
        MyPopup::showSWinToast(QStringLiteral("文件夹位置获取失败"));
        co_return;
    }
    QPointer<AliDriveFiles> self(this);
    DriveUploadRun::begin(plugins->aliDriveUploadController, plugins,
                          std::make_shared<AliDriveUploadDrive>(driveId, folder.entryId, path), *songs,
                          [self, list] {
                              // The upload can end long after it began. The reload happens only if
                              // the page still exists and still shows the list the songs were
                              // picked for.
                              if (self && self->m_list.get() == list)
                                  self->m_list->reload();
                          },
                          m_steps);
}

// ---------------------------------------------------------------- second drive

BaiduPanSetting::BaiduPanSetting(UserStore *user, BaiduPanPlugin_c *drive, MyRoute_c *navigator, QObject *parent)
    : BoundDriveSetting(QStringLiteral("百度云盘"), user, navigator, parent)
    , m_drive(drive)
    , m_fileList(std::make_unique<MyAsyncTap>())
{
    m_rebind->setAction([this] { return showBindDo(); });
    m_fileList->setAction([this] { return openList(); });
    if (bound())
        getDriveUserInfo(false);
}

BaiduPanSetting::~BaiduPanSetting() = default;

// One opener for the process, returned by reference so that it can be replaced. showBindDo() tests
// it before the call, so an empty one opens nothing.
std::function<void(const QString &)> &BaiduPanSetting::urlOpener()
{
    static std::function<void(const QString &)> fn = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    return fn;
}

void BaiduPanSetting::setDemoAccount(bool on)
{
    // The demo account replaces whatever was loaded; switching off leaves none.
    m_account = on ? std::optional<BaiduPanUserInfo_c>(BaiduPanUserInfo_c {QStringLiteral("演示账号"), QString(), 0})
                   : std::nullopt;
}

bool BaiduPanSetting::hasToken() const
{
    return m_user && m_user->user().baiduPanToken.has_value();
}

void BaiduPanSetting::getDriveUserInfo(bool doErrTip)
{
    detach(getDriveUserInfoDo(doErrTip), "BaiduPanSetting.getDriveUserInfo");
}

QCoro::Task<> BaiduPanSetting::getDriveUserInfoDo(bool doErrTip)
{
    if (!m_drive)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    emit changed();
    auto asking = m_drive->getUserInfo(doErrTip);
    const std::optional<BaiduPanUserInfo_c> account = co_await asking;
    if (!alive || !m_loads.isCurrent(ticket))
        co_return;
    // A failed load keeps the account already shown as long as the drive is bound, so a passing
    // network error does not empty the page. Once the token is gone, the empty answer replaces it.
    if (account || !bound())
        m_account = account;
    m_loading = false;
    emit changed();
}

void BaiduPanSetting::showBind()
{
    detach(showBindDo(), "BaiduPanSetting.showBind");
}

QCoro::Task<> BaiduPanSetting::showBindDo()
{
    if (!m_drive)
        co_return;
    const QPointer<BaiduPanSetting> self(this);
    MyPopup::showEasyLoading(QStringLiteral("正在获取数据..."));
    auto asking = m_drive->getBindUrl(800, 600);
    const std::optional<QString> url = co_await asking;
    // Closed before the result is looked at, so the early return below cannot leave the loading
    // notice standing.
    MyPopup::closeEasy(500);
    if (!url || !self)
        co_return;
    MyAlertOptions go;
    go.contentStr = QStringLiteral("即将跳转浏览器登录『百度网盘』账号");
    go.textConfirm = QStringLiteral(" 前往 ");
    auto asking2 = MySheets::showAlert(QStringLiteral("前往登录『百度网盘』账号"), std::move(go));
    const std::optional<QVariant> went = co_await asking2;
    // No answer and a false one both count as declined, and the browser is not opened.
    if (!went || !went->toBool() || !self)
        co_return;
    if (urlOpener())
        urlOpener()(*url);
    // The login takes place in the browser, and nothing here is told when it ends. This second
    // alert lets the user say so, and its button starts the reload.
    MyAlertOptions refresh;
    refresh.contentStr = QStringLiteral("请在登录『百度网盘』账号完成后点击『刷新』");
    refresh.textConfirm = QStringLiteral(" 刷新 ");
    refresh.onConfirmAsync = [self, user = m_user, drive = m_drive]() -> QCoro::Task<std::optional<QVariant>> {
        const QPointer<MySheet> alert = MySheets::get().top();
        drive->disposePlugin();
        if (user) {
            // This flow stores no token itself, unlike the QR login. The binding arrives with the
            // user's record, so the record is reloaded before the account is asked for.
            auto reloading = user->getUserInfo(MyLoadPlain_e::NetOrCache, false);
            co_await reloading;
        }
        if (self) {
            // Awaited and not detached, so the alert stays up until the account has been loaded.
            auto loading = self->getDriveUserInfoDo(true);
            co_await loading;
        }
        if (alert)
            MySheets::get().close(alert);
        co_return QVariant(true);
    };
    auto asking3 = MySheets::showAlert(QStringLiteral("刷新信息"), std::move(refresh));
    co_await asking3;
}

void BaiduPanSetting::unbind()
{
    detach(unbindDo(), "BaiduPanSetting.unbind");
}

QCoro::Task<> BaiduPanSetting::unbindDo()
{
    const QPointer<BaiduPanSetting> self(this);
    MyAlertOptions options;
    options.onConfirmAsync = [self, user = m_user, drive = m_drive]() -> QCoro::Task<std::optional<QVariant>> {
        // Noted before the wait, for the same reason as in the other drive's unbinding: the top
        // sheet may be another one afterwards.
        const QPointer<MySheet> alert = MySheets::get().top();
        if (user) {
            auto removing = user->post_setBaiduPanToken(std::nullopt);
            co_await removing;
        }
        if (drive)
            drive->disposePlugin();
        // The page may have been left during the removal. The token and the plugin's state are
        // dealt with either way; just the shown account needs the page.
        if (self)
            self->forgetAccount();
        if (alert)
            MySheets::get().close(alert);
        co_return QVariant(true);
    };
    auto asking = MySheets::showAlert(QStringLiteral("是否解绑百度云盘账号"), std::move(options));
    co_await asking;
}

QCoro::Task<> BaiduPanSetting::openList()
{
    // Both pointers are copied before the first wait, and nothing after that touches this object,
    // so the list can still open when the settings page is gone.
    const QPointer<UserStore> user = m_user;
    const QPointer<MyRoute_c> navigator = m_navigator;
    std::optional<QString> auth;
    if (user) {
        auto asking = user->getBaiduPanAuthorization();
        auth = co_await asking;
    }
    if (!auth) {
        MyPopup::showSWinToast(QStringLiteral("请先绑定百度云盘账号"));
        co_return;
    }
    if (!navigator)
        co_return;
    auto opening = navigator->toNamed(QStringLiteral("/plugins/baidupan/list"));
    co_await opening;
}

BaiduPanFiles::BaiduPanFiles(QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<BaiduPanFolderList>())
{
    // The search is attached at once, but nothing is loaded here, because the demo setting is not
    // known during construction.
    DriveSearchSheet::attach(*m_list);
}

void BaiduPanFiles::componentComplete()
{
    // QML calls this after the properties have been set, so the demo flag is final by now. The
    // demo puts generated entries at the root and skips init(), which would load the real list.
    if (m_demo)
        m_list->resetRoot(WvnDriveDemo::demoRoot(BaiduPanFolderList::root(), MySrcType_e::BaiduPan));
    else
        detach(m_list->init(), "BaiduPanFiles.initDo");
}
