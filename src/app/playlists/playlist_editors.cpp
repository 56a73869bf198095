/*
 * Runs the playlist create and edit forms: the record fills the boxes, and a submit checks them,
 * copies them back and stores the record. The page sets editing first and the route argument
 * second, since the argument fixes the mode. A submit goes through the tap to submitDo, which
 * calls copyForm and then createDo or saveDo; these close the page on success. The editor may be
 * gone when an awaited call returns, so the coroutines work on local copies and check an alive
 * watch before touching members again.
 */
#include "app/playlists/playlist_editors.h"

#include "manager/view_str.h"
#include "quillon/componets/global/input.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/shell/image_picker.h"
#include "store/playlists/playlist_patterns.h"
#include "store/playlists/playlist_store.h"

namespace {
// Fits a task with a result to callers that want none. The task is taken by value, so it lives in
// this coroutine's frame until it finishes.
template<class T> QCoro::Task<> dropEditorResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace

WvnPlaylistEditor::WvnPlaylistEditor(PlaylistStore *store, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // A new record starts as public, the meaning accessTip gives 200.
    m_list.access = 200;
    loadBoxes();
    m_tap.setAction([this] { return dropEditorResult(submitDo()); });
    if (navigator)
        m_place.take(*navigator);
}

// Overwrites whatever the boxes hold, so it runs only at construction, on a change of mode and
// when the route argument arrives.
void WvnPlaylistEditor::loadBoxes()
{
    if (m_editing) {
        m_name.setValue(m_list.name);
        m_depict.setValue(m_list.depict);
        m_passwd.setValue(m_list.passwd);
    } else {
        m_name.setValue(QStringLiteral("皇帝的新歌单"));
        m_depict.setValue(QString());
        m_passwd.setValue(QString());
    }
}

void WvnPlaylistEditor::setEditing(bool on)
{
    if (on == m_editing || m_taken)
        return;
    m_editing = on;
    loadBoxes();
    emit changed();
}

// Only the first call counts, even if its argument has an unexpected type; the defaults then stay.
void WvnPlaylistEditor::setRouteArgument(const QVariant &argument)
{
    if (m_taken)
        return;
    m_taken = true;
    if (m_editing) {
        if (argument.metaType() == QMetaType::fromType<PlaylistEntity_c>())
            m_list = argument.value<PlaylistEntity_c>(); // a copy: the caller's record stays as it was
        // Type 101 marks a local list; saveDo uses the same test to choose the local database over
        // the service.
        m_contentType = m_list.type == 101 ? PlayListContentType_e::Local : PlayListContentType_e::Mine;
    } else if (argument.metaType() == QMetaType::fromType<PlayListContentType_e>()) {
        m_contentType = argument.value<PlayListContentType_e>();
    } else if (argument.metaType() == QMetaType::fromType<int>()) {
        const int t = argument.toInt();
        // Takes Mine as the lowest and Local as the highest enumerator; an int outside that range
        // leaves the type at Mine.
        if (t >= int(PlayListContentType_e::Mine) && t <= int(PlayListContentType_e::Local))
            m_contentType = PlayListContentType_e(t);
    }
    loadBoxes();
    emit changed();
}

QString WvnPlaylistEditor::title() const
{
    if (m_editing)
        return m_list.type == 101 ? QStringLiteral("修改本地歌单信息") : QStringLiteral("修改歌单信息");
    return isLocal() ? QStringLiteral("创建本地歌单") : QStringLiteral("创建歌单");
}

QString WvnPlaylistEditor::buttonText() const
{
    return m_editing ? WvnViewStr_e::btn_edit() : WvnViewStr_e::btn_add();
}

void WvnPlaylistEditor::setAccess(int access)
{
    if (access == m_list.access)
        return;
    m_list.access = access;
    emit changed();
}

QString WvnPlaylistEditor::accessTip() const
{
    switch (m_list.access) {
    case 200: return WvnViewStr_e::tip_access_public();
    case 100: return WvnViewStr_e::tip_access_protected();
    case 0: return WvnViewStr_e::tip_access_private();
    default: return QString(); // no choice of the switch is marked
    }
}

QString WvnPlaylistEditor::nameLabel()
{
    return QStringLiteral("* ") + WvnViewStr_e::labelText_playlist_name();
}

QString WvnPlaylistEditor::passwdLabel()
{
    return WvnViewStr_e::labelText_access_passwd();
}

QString WvnPlaylistEditor::passwdRegex()
{
    return PlaylistPatterns::reg_playlist_passwd().pattern();
}

// Checks name, note and password in that order. The password counts only for access 100: an empty
// name or one of 51 units fails, while an empty note passes.
std::optional<QString> WvnPlaylistEditor::checkForm(const QString &name, const QString &depict, qint64 access,
    const QString &passwd)
{
    if (!MyInputBase::lengthFits(name, 1, nameMax))
        return QStringLiteral("歌单名称 不符合要求, 限制1 ~ 50个字符");
    if (!MyInputBase::lengthFits(depict, 0, depictMax))
        return QStringLiteral("歌单备注 不符合要求, 限制255个字符内");
    if (access == 100 && !PlaylistPatterns::matches(PlaylistPatterns::reg_playlist_passwd(), passwd))
        return QStringLiteral("歌单 访问密码 不符合要求, 限制4 ~ 10个字符，仅允许数字、字母");
    return std::nullopt;
}

bool WvnPlaylistEditor::copyForm()
{
    // copied field by field, so the fields before a failure stay in the record
    const QString name = m_name.value();
    const QString depict = m_depict.value();
    const QString passwd = m_passwd.value();
    // The fields not yet reached get values that pass, an empty note and access 200, so each call
    // can fail only on its own field. With a good name and a 300-unit note, the new name is
    // already in the record when the note's toast shows.
    if (const auto bad = checkForm(name, QString(), 200, QString())) {
        MyPopup::showSWinToast(*bad);
        return false;
    }
    m_list.name = name;
    if (const auto bad = checkForm(name, depict, 200, QString())) {
        MyPopup::showSWinToast(*bad);
        return false;
    }
    m_list.depict = depict;
    if (const auto bad = checkForm(name, depict, m_list.access, passwd)) {
        MyPopup::showSWinToast(*bad);
        return false;
    }
    // a list that is no longer protected keeps no password
    m_list.passwd = m_list.access == 100 ? passwd : QString();
    return true;
}

void WvnPlaylistEditor::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

void WvnPlaylistEditor::submit()
{
    m_tap.trigger();
}

QCoro::Task<bool> WvnPlaylistEditor::submitDo()
{
    // submitDo is public and can be called without the tap, so it keeps its own guard against a
    // second run.
    if (m_busy)
        co_return false;
    setBusy(true);
    const auto alive = m_alive.watch();
    bool done = false;
    if (copyForm()) {
        emit changed();
        auto running = m_editing ? saveDo() : createDo();
        done = co_await running;
    }
    // A successful run closes the page, which may take this object with it.
    if (alive)
        setBusy(false);
    co_return done;
}

QCoro::Task<bool> WvnPlaylistEditor::createDo()
{
    PlaylistStore *store = m_store;
    if (!store)
        co_return false;
    const auto alive = m_alive.watch();
    // A snapshot: edits made while the request runs do not change what is stored.
    const PlaylistEntity_c list = m_list;
    switch (m_contentType) {
    case PlayListContentType_e::Local: {
        auto creating = store->localDB_createList(list);
        if (!co_await creating)
            co_return false;
        // Reloads the lists so the new one shows; the outcome does not affect success.
        auto reading = store->localDB_getList();
        co_await reading;
        break;
    }
    case PlayListContentType_e::Mine: {
        MyObj_c<bool> outOfReach(false);
        auto posting = store->post_createlist(list, &outOfReach);
        const bool ok = co_await posting;
        if (ok) {
            auto reading = store->load_playList_create();
            co_await reading;
            break;
        }
        // The local offer is made only when the service was out of reach and the page still
        // exists; other failures end here.
        if (!outOfReach.value || !alive)
            co_return false;
        // Shared with the confirm callback, which reports through it whether the local list was
        // really created.
        auto madeLocal = std::make_shared<bool>(false);
        MyAlertOptions a;
        a.contentStr = QStringLiteral("网络创建同步歌单失败，是否改为创建本地歌单？\n创建/修改本地歌单不需要网络，但不能跨设备同步。");
        a.onConfirmAsync = [list, madeLocal, held = QPointer<PlaylistStore>(store)]() -> QCoro::Task<std::optional<QVariant>> {
            PlaylistStore *store = held;
            if (!store)
                co_return std::nullopt;
            // Taken before the first await, because another sheet may be on top afterwards.
            MySheet *alert = MySheets::get().top();
            auto creating = store->localDB_createList(list);
            if (!co_await creating)
                co_return std::nullopt;
            *madeLocal = true;
            auto reading = store->localDB_getList();
            co_await reading;
            // The sheet may have closed meanwhile, so the pointer is looked up among the open ones
            // before it is used.
            if (alert && MySheets::get().sheets().contains(alert))
                MySheets::get().close(alert);
            co_return QVariant(true);
        };
        auto asking = MySheets::showAlert(QStringLiteral("替换创建本地歌单？"), a);
        co_await asking;
        // Still false when the offer was declined or the local creation failed, so the form stays
        // open.
        if (!*madeLocal)
            co_return false;
        break;
    }
    case PlayListContentType_e::Star:
        co_return false;
    }
    if (alive)
        m_place.back(QVariant(true));
    co_return true;
}

QCoro::Task<bool> WvnPlaylistEditor::saveDo()
{
    PlaylistStore *store = m_store;
    if (!store)
        co_return false;
    const auto alive = m_alive.watch();
    const PlaylistEntity_c list = m_list;
    auto saving = list.type == 101 ? store->localDB_setList(list) : store->post_editList(list);
    if (!co_await saving)
        co_return false;
    // The edit page hands back the saved record, where the create page hands back just true.
    if (alive)
        m_place.back(QVariant::fromValue(list));
    co_return true;
}

void WvnPlaylistEditor::pickIcon()
{
    detach(dropEditorResult(pickIconDo()), "PlaylistEditor.pickIcon");
}

QCoro::Task<bool> WvnPlaylistEditor::pickIconDo()
{
    const auto alive = m_alive.watch();
    MyImagePicker_c::Args args;
    args.enableEmpty = true;
    auto picking = MyImagePicker_c::localImagePicker(args);
    const auto picked = co_await picking;
    // No value means nothing was picked and the icon stays; a value that is empty still goes
    // through and clears it.
    if (!picked || !alive)
        co_return false;
    // Changes only the record in memory; the next submit stores it.
    m_list.icon = picked->toMySrc();
    emit changed();
    co_return true;
}
