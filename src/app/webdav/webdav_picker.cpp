/*
 * Lets the user pick songs from a WebDAV connection through two sheets, one over the other.
 * showSelectSongs opens the connection sheet and waits; a tap there empties the choice and opens
 * the file sheet over a new folder list, which marks taps in the DrivePickChoice it shares with
 * the picker. confirm records whether something was picked and closes the top sheet, after which
 * showFiles closes the connection sheet and showSelectSongs returns the picked entries. The choice
 * sends no signals, so the views are refreshed by notifying the list or emitting changed
 * afterwards.
 */
#include "app/webdav/webdav_picker.h"

#include "app/shell/route_table.h"
#include "plugin/webdav/webdav_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/user/user_store.h"

// ---------------------------------------------------------------- the choice

bool DrivePickChoice::isPicked(const QString &entryId) const
{
    for (const MyDirEntity_c &e : m_picked)
        if (e.entryId == entryId)
            return true;
    return false;
}

// Null means there is nothing to tell the user: the entry was picked, unpicked or is a folder.
// Only a file without a song gives a text.
std::optional<QString> DrivePickChoice::tap(const MyDirEntity_c &entry)
{
    if (!entry.isFile())
        return std::nullopt;
    if (!entry.song)
        return QStringLiteral("请选择歌曲文件");
    if (!m_multiple) {
        m_picked = {entry};
        return std::nullopt;
    }
    // With multiple choice a tap toggles by path: A, B, A leaves only B, and a later A goes to the
    // end.
    for (qsizetype i = 0; i < m_picked.size(); ++i)
        if (m_picked[i].entryId == entry.entryId) {
            m_picked.removeAt(i);
            return std::nullopt;
        }
    m_picked << entry;
    return std::nullopt;
}

void DrivePickChoice::toggleAll(const QList<MyDirEntity_c> &items)
{
    // Asked before the clear, which empties the list being counted. What follows starts from
    // nothing, so picks made in other folders are dropped as well.
    const bool clear = allChosen(int(items.size()));
    m_picked.clear();
    if (clear)
        return;
    for (const MyDirEntity_c &e : items)
        if (e.isFile() && e.song)
            m_picked << e;
}

std::optional<QList<MyDirEntity_c>> DrivePickChoice::confirm() const
{
    if (m_picked.isEmpty())
        return std::nullopt;
    return m_picked;
}

// ---------------------------------------------------------------- the file sheet's list

WebdavPickFolderList::WebdavPickFolderList(WebdavEntity_c record, DrivePickChoice *choice, QObject *parent)
    : WebdavFolderList(std::move(record), {}, parent)
    , m_choice(choice)
{
    // Set once the base part is built, so hooks, selected and taps reach the overrides below. The
    // choice is only borrowed and has to outlive this list.
    list()->setAdapter(this);
}

MyListHooks_c WebdavPickFolderList::hooks() const
{
    MyListHooks_c h = WebdavFolderList::hooks();
    h.selected = true;
    h.onItemTap = true;
    h.onItemMenu = MyListCtrlBtnState_e::Hide;
    h.onRemoveDo = MyListCtrlBtnState_e::Hide;
    h.onEditOpen = MyListCtrlBtnState_e::Hide;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.onAddTap = MyListCtrlBtnState_e::Hide;
    h.onLongPress = false;
    h.enableCheck = false;
    h.enableDrop = false;
    return h;
}

bool WebdavPickFolderList::selected(int index)
{
    return index >= 0 && index < store().count() && m_choice->isPicked(store().list()[index].entryId);
}

void WebdavPickFolderList::onItemTap(int index)
{
    if (index < 0 || index >= store().count())
        return;
    const MyDirEntity_c entry = store().list()[index];
    if (!entry.isFile()) {
        MyDirBrowser::onItemTap(index);
        return;
    }
    if (const auto toast = m_choice->tap(entry))
        MyPopup::showSWinToast(*toast);
    list()->notify();
}

void WebdavPickFolderList::onPositionTap()
{
    store().scrollToFirstWhen([this](const MyDirEntity_c &e, int) { return m_choice->isPicked(e.entryId); });
}

// ---------------------------------------------------------------- the picker

WvnWebdavPicker::WvnWebdavPicker(bool multiple, WebdavStore *store, UserStore *user, QObject *parent)
    : QObject(parent)
    , m_choice(multiple)
    // a tap picks the connection here: the list opens no page
    , m_connections(std::make_unique<WvnWebdavList>(store, user, nullptr))
{
    m_connections->onTap = [this](const WebdavEntity_c &r) {
        // Entries are known by path alone, and two connections can both hold /a.mp3, so picks must
        // not carry over.
        m_choice.clear();
        detach(showFiles(r), "WvnWebdavPicker.showFiles");
    };
}

WvnWebdavPicker::~WvnWebdavPicker() = default;

QCoro::Task<bool> WvnWebdavPicker::openConnection(WebdavEntity_c record)
{
    const auto alive = m_alive.watch();
    // m_choice is declared before m_files in the class and so destroyed after it, which keeps the
    // pointer handed over here valid.
    m_files = std::make_unique<WebdavPickFolderList>(record, &m_choice);
    connect(m_files.get(), &MyDirBrowser::folderChanged, this, &WvnWebdavPicker::changed);
    connect(m_files->list(), &MyListBaseStore::changed, this, &WvnWebdavPicker::changed);
    // Sent before the root loads, so the sheet can switch to the new list at once and fill it
    // later.
    emit changed();
    auto opening = m_files->openRoot();
    const bool ok = co_await opening;
    co_return alive && ok;
}

QCoro::Task<> WvnWebdavPicker::showFiles(WebdavEntity_c record)
{
    const auto alive = m_alive.watch();
    auto opening = openConnection(record);
    // Detached so that the sheet appears while the root still loads. QCoro tasks run at once up to
    // their first wait, so m_files is already set when the sheet asks for it.
    detach(std::move(opening), "WvnWebdavPicker.openConnection");
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(this)}};
    auto showing = MySheets::showBottomSheet(record.name, WvnRoute_c::shellPage(QStringLiteral("WebdavPickFilesContent.qml")),
                                             std::move(o));
    co_await showing;
    // confirmed in the file sheet: the connection sheet closes too, not what opened over it
    if (alive && m_confirmed)
        MySheets::get().closeShowing(this);
}

void WvnWebdavPicker::up()
{
    if (m_files)
        m_files->onFolderUpTap();
}

void WvnWebdavPicker::toggleAll()
{
    if (!m_files)
        return;
    m_choice.toggleAll(m_files->store().list());
    m_files->list()->notify();
    emit changed();
}

void WvnWebdavPicker::search(const QString &text)
{
    if (m_files)
        m_files->search(text);
}

void WvnWebdavPicker::confirm()
{
    // Set before back(), because closing the sheet lets showFiles go on and read it. With nothing
    // picked it is false, so only the file sheet closes and the user is back at the connections.
    m_confirmed = !m_choice.picked().isEmpty();
    MySheets::get().back();
}

QCoro::Task<std::optional<QList<MyDirEntity_c>>> WvnWebdavPicker::showSelectSongs(WebdavStore *store, UserStore *user,
                                                                                 bool enableMulit)
{
    auto *picker = new WvnWebdavPicker(enableMulit, store, user, &MySheets::get());
    // MySheets owns the picker and may delete it during the wait, so only the guarded pointer is
    // used afterwards.
    QPointer<WvnWebdavPicker> guard(picker);
    MyBottomSheetOptions o;
    o.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("Webdav 选择连接"),
                                             WvnRoute_c::shellPage(QStringLiteral("WebdavPickerContent.qml")),
                                             std::move(o));
    co_await showing;
    if (!guard)
        co_return std::nullopt;
    std::optional<QList<MyDirEntity_c>> result;
    if (guard->confirmed())
        result = guard->choice().confirm();
    // Deferred, since this may resume from inside the picker's own showFiles, which must finish on
    // a live object.
    guard->deleteLater();
    co_return result;
}

void WvnWebdavPicker::showDemo()
{
    auto *picker = new WvnWebdavPicker(true, nullptr, nullptr, &MySheets::get());
    WebdavEntity_c record;
    record.name = QStringLiteral("家里的NAS");
    // Built directly, not through openConnection, so no root is opened and the generated entries
    // stay.
    picker->m_files = std::make_unique<WebdavPickFolderList>(record, &picker->m_choice);
    connect(picker->m_files->list(), &MyListBaseStore::changed, picker, &WvnWebdavPicker::changed);
    QList<MyDirEntity_c> entries;
    MyDirEntity_c folder;
    folder.entryId = QStringLiteral("/专辑/");
    folder.name = QStringLiteral("专辑");
    folder.kind = MyDirType_e::Dir;
    entries << folder;
    const QStringList names{QStringLiteral("晴天.mp3"), QStringLiteral("七里香.flac"), QStringLiteral("稻香.mp3"),
                            QStringLiteral("夜曲.m4a")};
    for (const QString &n : names) {
        MyDirEntity_c e;
        e.entryId = QStringLiteral("/") + n;
        e.name = n;
        e.kind = MyDirType_e::File;
        e.song = SongEntity_c(1, n.section(u'.', 0, 0), QStringLiteral("周杰伦"));
        entries << e;
    }
    MyDirEntity_c cover;
    cover.entryId = QStringLiteral("/cover.jpg");
    cover.name = QStringLiteral("cover.jpg");
    cover.kind = MyDirType_e::File;
    entries << cover;
    picker->m_files->store().update_list(entries);
    // Index 0 is the folder and 1 the first song, so this picks the second song, 七里香.flac.
    picker->m_choice.tap(entries[2]);
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker)}};
    detach([](QPointer<WvnWebdavPicker> picker, QString title, MyBottomSheetOptions o) -> QCoro::Task<> {
        auto showing = MySheets::showBottomSheet(title, WvnRoute_c::shellPage(QStringLiteral("WebdavPickFilesContent.qml")),
                                                 std::move(o));
        co_await showing;
        if (picker)
            picker->deleteLater();
    }(QPointer<WvnWebdavPicker>(picker), record.name, std::move(o)), "WvnWebdavPicker.showDemo");
}
