/*
 * Decides when the user is told of a newer version or a notice, and runs the sheets that do it. A
 * coroutine turns the store's answers into a plan, a sheet object shows that plan and records
 * which button was pressed, and the awaiting coroutine reads the record once the sheet closes. The
 * store can be destroyed during any wait, so the coroutines guard it with a QPointer and test that
 * before using it again. The notice button's singleton only forwards store signals and starts the
 * notice flow.
 */
#include "app/settings/update_views.h"

#include "app/settings/about_page.h"
#include "app/shell/route_table.h"
#include "manager/view_str.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "store/shell/setting_store.h"

#include <QJSEngine>
#include <QPointer>

// The plan is fixed here because the QML properties over it are CONSTANT and never notify;
// showUpdate makes a new object for each showing.
WvnUpdateSheet::WvnUpdateSheet(WvnUpdateSheetPlan plan, qint64 version, SettingStore *store, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
    , m_version(version)
    , m_store(store)
{
}

QString WvnUpdateSheet::necessaryLine() const
{
    return m_plan.necessary ? WvnViewStr_e::tip_update_necessary() : QString();
}

QString WvnUpdateSheet::importantText() const { return WvnViewStr_e::tag_update_important(); }
QString WvnUpdateSheet::updateText() const
{
    return QStringLiteral("    ") + WvnViewStr_e::btn_updatePopup_update() + QStringLiteral("    ");
}
QString WvnUpdateSheet::ignoreText() const { return WvnViewStr_e::btn_updatePopup_ignore(); }
QString WvnUpdateSheet::laterText() const { return WvnViewStr_e::btn_updatePopup_after(); }

void WvnUpdateSheet::update()
{
    // Set before the sheet is closed, since showUpdate reads it through wantsDownload() as soon as
    // its wait ends.
    m_download = true;
    MySheets::get().back();
}

void WvnUpdateSheet::ignore()
{
    // QML can invoke this whatever the sheet displays, so the rule for necessary updates is
    // enforced here too.
    if (!canPutOff())
        return;
    if (m_store)
        m_store->setIgnoreVersion(int(m_version));
    MySheets::get().back();
}

void WvnUpdateSheet::later()
{
    // Stores nothing and leaves m_download false, so showUpdate ends without marking the version
    // as ignored.
    if (canPutOff())
        MySheets::get().back();
}

// ---------------------------------------------------------------- update

QCoro::Task<std::optional<WvnUpdateSheetPlan>> WvnUpdateViews::updatePlan(SettingStore &store)
{
    if (!store.hasNewerVersion())
        co_return std::nullopt;
    QPointer<SettingStore> alive(&store);
    if (!store.versionLog) {
        auto log = store.getVersionLog();
        co_await log;
        if (!alive)
            co_return std::nullopt;
    }
    auto necessary = store.isNecessaryUpdate();
    const bool must = co_await necessary;
    // Asked again because the store may have changed during the waits, and the lines below
    // dereference lastVersion.
    if (!alive || !store.hasNewerVersion())
        co_return std::nullopt;
    WvnUpdateSheetPlan plan;
    plan.versionStr = store.lastVersion->version_str;
    plan.important = store.lastVersion->isImportant();
    plan.necessary = must;
    plan.markdown = SettingStore::buildVersionLogToMDText(store.versionLog);
    co_return plan;
}

QCoro::Task<> WvnUpdateViews::showUpdate(SettingStore &store, MyRoute_c *navigator)
{
    QPointer<SettingStore> alive(&store);
    // Each round plans afresh, so the sheet returns after the download page only while a newer
    // version is still known. With a necessary update, ignore() and later() do nothing and
    // dismissal is off, which leaves update() as the sheet object's only way to close it.
    for (;;) {
        auto planning = updatePlan(store);
        const std::optional<WvnUpdateSheetPlan> plan = co_await planning;
        if (!plan || !alive)
            co_return;
        // Has no parent; it must outlive the sheet that displays it and is released by the
        // deleteLater() after the wait.
        auto *content = new WvnUpdateSheet(*plan, store.lastVersion->version, &store);
        MyBottomSheetOptions o;
        o.enableDismissible = !plan->necessary;
        o.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(content)}};
        auto showing = MySheets::showBottomSheet(WvnViewStr_e::labelText_update(),
                                                 WvnRoute_c::shellPage(QStringLiteral("UpdateSheet.qml")), std::move(o));
        co_await showing;
        const bool download = content->wantsDownload();
        content->deleteLater();
        if (!download || !alive || !navigator)
            co_return;
        // the sheets lie over the pages: the download page shows alone, then the sheet again
        auto opening = navigator->toNamed(QString::fromLatin1(downloadRoute));
        co_await opening;
        if (!alive)
            co_return;
    }
}

// ---------------------------------------------------------------- notice

QCoro::Task<> WvnUpdateViews::showNotice(SettingStore &store)
{
    if (!store.lastNotice) {
        MyPopup::showSWinToast(QStringLiteral("暂无新通知 ~ "));
        co_return;
    }
    // A copy, so the sheet's text and the id used on confirming stay the same if the store's
    // notice is replaced meanwhile.
    const ProcedureNoticeEntity_c notice = *store.lastNotice;
    store.setIgnoreNotice(int(notice.id));
    QPointer<SettingStore> alive(&store);
    MyBottomSheetOptions o;
    o.textConfirm = QStringLiteral(" 知道了 ");
    o.onConfirm = [alive, id = notice.id] {
        if (alive) {
            alive->setIgnoreNotice(int(id));
            // WvnNoticeButton relays this signal as changed(), which makes QML read unread again.
            emit alive->proceduresChanged();
        }
        MySheets::get().back();
    };
    o.contentProperties = {{QStringLiteral("markdown"), SettingStore::buildNoticeMDText(notice)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("新通知"),
                                             WvnRoute_c::shellPage(QStringLiteral("NoticeSheet.qml")), std::move(o));
    co_await showing;
}

QCoro::Task<> WvnUpdateViews::noticeButton(SettingStore &store)
{
    QPointer<SettingStore> alive(&store);
    // The result is not used: showNotice goes by store.lastNotice, so a notice already held is
    // shown even if this check brings nothing new.
    auto check = store.checkNotice(true, false);
    co_await check;
    if (!alive)
        co_return;
    emit store.proceduresChanged();
    auto showing = showNotice(store);
    co_await showing;
}

// ---------------------------------------------------------------- start-up

QCoro::Task<> WvnUpdateViews::startupChecks(SettingStore &store, MyRoute_c *navigator)
{
    QPointer<SettingStore> alive(&store);
    auto update = store.checkUpdate(false);
    const std::optional<ProcedureUpdateEntity_c> found = co_await update;
    if (!alive)
        co_return;
    if (found) {
        auto necessary = store.isNecessaryUpdate();
        const bool must = co_await necessary;
        if (!alive)
            co_return;
        // Either flag is enough for the sheet: must = false with an important version opens it at
        // once, while false for both gives only a snack bar whose button opens it.
        if (must || found->isImportant()) {
            // not waited for: the notice check goes on while the sheet is open
            detach(showUpdate(store, navigator), "SettingStore.showUpdate");
        } else {
            MySnackBarOptions o;
            o.buttonText = WvnViewStr_e::btn_updateMsg_watch();
            // Runs later, if at all, so the store is guarded; navigator is a plain pointer and has
            // to outlive the snack bar.
            o.onButton = [alive, navigator] {
                if (alive)
                    detach(showUpdate(*alive, navigator), "SettingStore.showUpdate");
            };
            MyPopup::showSnackBar(WvnViewStr_e::tip_update_msgTitle(),
                                  WvnViewStr_e::tip_update_msgContent() + u' ' + found->version_str + u' ', o);
        }
    }
    auto notice = store.checkNotice(false);
    const std::optional<ProcedureNoticeEntity_c> fresh = co_await notice;
    if (!alive || !fresh)
        co_return;
    emit store.proceduresChanged();
    MySnackBarOptions o;
    o.buttonText = QStringLiteral("查看");
    o.onButton = [alive] {
        if (alive)
            detach(showNotice(*alive), "SettingStore.showNotice");
    };
    MyPopup::showSnackBar(WvnViewStr_e::tip_notice_msgTitle(), fresh->title, o);
}

WvnAboutUpdates WvnUpdateViews::aboutUpdates(SettingStore *store, MyRoute_c *navigator)
{
    QPointer<SettingStore> target(store);
    WvnAboutUpdates u;
    // A coroutine lambda's captures live in the closure, not in the coroutine's frame, so the
    // returned functions must be kept until their tasks finish. A null store is accepted: this one
    // then answers false and versionLog an empty text.
    u.check = [target, navigator]() -> QCoro::Task<bool> {
        if (!target)
            co_return false;
        auto check = target->checkUpdate(true, false);
        const auto found = co_await check;
        if (!found || !target)
            co_return false;
        // Detached, so true means that an update was found and its sheet started, not that the
        // user has finished with it.
        detach(showUpdate(*target, navigator), "SettingStore.showUpdate");
        co_return true;
    };
    u.versionLog = [target]() -> QCoro::Task<QString> {
        if (!target)
            co_return QString();
        auto log = target->getVersionLog(700);
        const auto records = co_await log;
        // Uses only the local records and a static function, so target needs no second test after
        // the wait.
        co_return SettingStore::buildVersionLogToMDText(records);
    };
    return u;
}

// ---------------------------------------------------------------- notice button

WvnNoticeButton &WvnNoticeButton::get()
{
    static WvnNoticeButton *button = new WvnNoticeButton(); // lives as long as the process
    return *button;
}

WvnNoticeButton *WvnNoticeButton::create(QQmlEngine *, QJSEngine *)
{
    WvnNoticeButton *b = &get();
    // Without this the QML engine would take ownership and delete the object with itself, leaving
    // get() with a dangling pointer.
    QJSEngine::setObjectOwnership(b, QJSEngine::CppOwnership);
    return b;
}

void WvnNoticeButton::attach(SettingStore *store)
{
    // Drops the old store's connections; attaching the same store twice would otherwise emit
    // changed() twice per signal.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &SettingStore::proceduresChanged, this, &WvnNoticeButton::changed);
        connect(store, &SettingStore::ignoreNoticeIdChanged, this, &WvnNoticeButton::changed);
    }
    // Emitted for a null store as well, since unread() then falls back to false.
    emit changed();
}

bool WvnNoticeButton::unread() const
{
    return m_store && m_store->hasUnreadNotice();
}

void WvnNoticeButton::tap()
{
    if (m_store)
        detach(WvnUpdateViews::noticeButton(*m_store), "WvnNoticeButton.tap");
    else
        MyPopup::showSWinToast(QStringLiteral("暂无新通知 ~ "));
}
