/*
 * Runs two pages: the user's WebDAV connections and the folder browser of one of them. takeOwn
 * copies the store's connections into the rows, at construction, on listChanged and after an add,
 * edit, removal or refresh. Coroutines that touch members after a wait test an alive watch first,
 * since the page can close meanwhile. The folder page turns its route argument, a connection id,
 * into a record, has setRecord build a browser for it and then opens the root.
 */
#include "app/webdav/webdav_pages.h"

#include "app/cloud/ask_confirm.h"
#include "app/cloud/local_song_pick_port.h"
#include "app/drives/drive_demo.h"
#include "app/drives/drive_search_sheet.h"
#include "app/shell/route_table.h"
#include "app/webdav/webdav_form.h"
#include "plugin/webdav/webdav_folder_list.h"
#include "plugin/webdav/webdav_store.h"
#include "plugin/webdav/webdav_upload.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "store/user/user_store.h"

using namespace std::chrono_literals;

namespace {
QList<MyListRole_c<WebdavEntity_c>> webdavRowRoles()
{
    using R = WebdavEntity_c;
    return {
        {"name", [](const R &r) { return QVariant(r.name); }},
        {"depict", [](const R &r) { return QVariant(r.depict); }},
        {"tag", [](const R &r) { return QVariant(WvnWebdavList::tagOf(r)); }},
        {"id", [](const R &r) { return QVariant(r.id); }},
    };
}
} // namespace

// ---------------------------------------------------------------- the connections

WvnWebdavList::WvnWebdavList(WebdavStore *store, UserStore *user, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_user(user)
    , m_navigator(navigator)
{
    m_list = std::make_unique<MyListStore<WebdavEntity_c>>(webdavRowRoles(), QList<WebdavEntity_c>());
    m_list->setAdapter(this);
    connect(m_list.get(), &MyListBaseStore::changed, this, &WvnWebdavList::changed);
    if (store)
        connect(store, &WebdavStore::listChanged, this, &WvnWebdavList::takeOwn);
    if (user)
        connect(user, &UserStore::isLoginChanged, this, &WvnWebdavList::changed);
    takeOwn();
}

WvnWebdavList::~WvnWebdavList()
{
    // m_list is destroyed only after this body, so the adapter is cleared while both objects are
    // whole; otherwise the list could call a half-destroyed page.
    m_list->setAdapter(nullptr);
}

void WvnWebdavList::setDemo(bool on)
{
    if (!on || m_demo)
        return;
    m_demo = true;
    QList<WebdavEntity_c> rows;
    const QList<std::pair<QString, qint64>> names {{QStringLiteral("家里的NAS"), 0},
        {QStringLiteral("公司的网盘 · 共享音乐"), 200}, {QStringLiteral("坚果云"), 0}};
    // Ids run 1, 2, 3, because removeOne and editOne find a row by id and need them distinct.
    qint64 id = 1;
    for (const auto &[name, access] : names) {
        WebdavEntity_c r;
        r.id = id++;
        r.name = name;
        r.access = access;
        r.depict = QStringLiteral("https://dav.example.com/music/");
        r.link = r.depict;
        rows << r;
    }
    m_list->update_list(rows);
}

bool WvnWebdavList::signedIn() const
{
    return m_user && m_user->isLogin();
}

QString WvnWebdavList::tagOf(const WebdavEntity_c &r)
{
    return WvnWebdavForm::accessTag(r.access);
}

void WvnWebdavList::takeOwn()
{
    m_list->update_list(m_store ? m_store->list_my() : QList<WebdavEntity_c>());
}

MyListHooks_c WvnWebdavList::hooks() const
{
    MyListHooks_c h;
    h.onItemTap = true;
    h.onItemMenu = MyListCtrlBtnState_e::Show;
    h.onReflush = MyListEventState_e::Enable;
    h.onAddTap = MyListCtrlBtnState_e::Show;
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    h.onRemoveDoItemTip = true;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableDrop = false;
    return h;
}

void WvnWebdavList::onItemTap(int index)
{
    if (index < 0 || index >= items().size())
        return;
    const WebdavEntity_c r = items()[index];
    if (onTap)
        onTap(r);
    else if (m_navigator)
        m_navigator->open(QStringLiteral("/webdav/folders"), QVariant(r.id));
}

void WvnWebdavList::add()
{
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, whereas captures would go away with the temporary lambda at the end
    // of this statement.
    detach([](QPointer<WvnWebdavList> self) -> QCoro::Task<> {
        auto adding = self->onAddTap();
        co_await adding;
    }(QPointer<WvnWebdavList>(this)), "WvnWebdavList.add");
}

// Waits for the add form to close, then half a second more, cancelled or not. Only a true result,
// which the form gives after a save, reads the store again; ExitAndUpdate is answered either way.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnWebdavList::onAddTap()
{
    if (!m_navigator)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    auto opening = m_navigator->toNamed(QStringLiteral("/webdav/addwebdav"));
    const QVariant result = co_await opening;
    co_await Clock::sleep(500ms);
    if (!alive)
        co_return std::nullopt;
    if (result.toBool())
        takeOwn();
    co_return MyListCtrlBehavior_e::ExitAndUpdate;
}

QCoro::Task<bool> WvnWebdavList::onReflush()
{
    WebdavStore *store = m_store;
    if (!store)
        co_return false;
    const auto alive = m_alive.watch();
    store->clearCache();
    auto loading = store->load_createListInfo(MyLoadPlain_e::NetOrCache);
    const bool ok = co_await loading;
    if (alive && ok)
        takeOwn();
    co_return ok;
}

QString WvnWebdavList::onRemoveDoItemTip(int index)
{
    return index >= 0 && index < items().size() ? items()[index].name : QString();
}

// Removes the checked connections one after another, highest row first, then loads the list once
// for all of them. Checks 0, 2, 1 are sorted to 0, 1, 2 and walked backwards, giving rows 2, 1, 0.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnWebdavList::onRemoveDo(QList<int> checks)
{
    WebdavStore *store = m_store;
    if (!store)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    std::sort(checks.begin(), checks.end());
    // Records are copied out before the first wait: a removal can change the store, and
    // listChanged would then refill the rows and make the indexes stale.
    QList<WebdavEntity_c> chosen;
    for (auto it = checks.crbegin(); it != checks.crend(); ++it)
        if (*it >= 0 && *it < items().size())
            chosen << items()[*it];
    for (const WebdavEntity_c &r : std::as_const(chosen)) {
        auto removing = store->post_removeCreate(r);
        co_await removing; // whatever the outcome: the list is read again below
        if (!alive)
            co_return std::nullopt;
    }
    auto loading = store->load_createListInfo(MyLoadPlain_e::NetOrCache);
    co_await loading;
    if (!alive)
        co_return std::nullopt;
    takeOwn();
    co_return MyListCtrlBehavior_e::ExitAndUpdate;
}

// Answers whether the removal itself succeeded; the reload that follows runs in both cases and its
// outcome is ignored. An id no longer among the rows gives false without asking the store to
// remove anything.
QCoro::Task<bool> WvnWebdavList::removeOne(qint64 id)
{
    WebdavStore *store = m_store;
    if (!store)
        co_return false;
    const auto alive = m_alive.watch();
    std::optional<WebdavEntity_c> record;
    for (const WebdavEntity_c &r : items())
        if (r.id == id)
            record = r;
    if (!record)
        co_return false;
    auto removing = store->post_removeCreate(*record);
    const bool ok = co_await removing;
    if (!alive)
        co_return ok;
    auto loading = store->load_createListInfo(MyLoadPlain_e::NetOrCache);
    co_await loading;
    if (alive)
        takeOwn();
    co_return ok;
}

QCoro::Task<bool> WvnWebdavList::editOne(qint64 id)
{
    if (!m_navigator)
        co_return false;
    const auto alive = m_alive.watch();
    auto opening = m_navigator->toNamed(QStringLiteral("/webdav/editwebdav"), QVariant(id));
    const QVariant result = co_await opening;
    if (!alive || !result.toBool())
        co_return false;
    takeOwn();
    co_return true;
}

QCoro::Task<std::optional<MyListMenuAnswer_c>> WvnWebdavList::onItemMenu(int index, QList<MyListMenuItem_c> entries)
{
    if (index < 0 || index >= items().size())
        co_return std::nullopt;
    const WebdavEntity_c r = items()[index];
    QPointer<WvnWebdavList> self(this);
    MyListMenuItem_c edit{QStringLiteral("修改信息"), {}, {}, QStringLiteral("edit")};
    // The actions keep the id, not the index: if the rows are refilled while the menu is open,
    // index 2 may be another connection, but the id still finds the right one. The guarded pointer
    // covers a menu that outlives the list.
    edit.action = [self, id = r.id] {
        if (self)
            detach([](QPointer<WvnWebdavList> self, qint64 id) -> QCoro::Task<> {
                auto editing = self->editOne(id);
                co_await editing;
            }(self, id), "WvnWebdavList.edit");
    };
    MyListMenuItem_c remove{QStringLiteral("删除"), {}, {}, QStringLiteral("subtract")};
    remove.action = [self, id = r.id, name = r.name] {
        if (!self)
            return;
        confirmThenRemove(
            self.data(), name,
            [self, id]() -> QCoro::Task<> {
                auto removing = self->removeOne(id);
                co_await removing;
            },
            "WvnWebdavList.remove");
    };
    co_return MyListMenuAnswer_c{r.name, std::nullopt, QList<MyListMenuItem_c>{edit, remove} + entries};
}

// ---------------------------------------------------------------- one connection's folders

WvnWebdavFolders::WvnWebdavFolders(WebdavStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // A blank record gives the page a browser from the start; list, folderPath and the other
    // forwarding methods use m_browser without testing it.
    WebdavEntity_c fresh;
    setRecord(fresh);
}

// Defined here and not in the header, which only forward-declares WebdavFolderList: unique_ptr
// needs the full type to delete it.
WvnWebdavFolders::~WvnWebdavFolders() = default;

void WvnWebdavFolders::setDemo(bool on)
{
    if (!on || m_demo)
        return;
    m_demo = true;
    WebdavEntity_c record;
    record.name = QStringLiteral("家里的NAS");
    setRecord(record);
    // Comes after setRecord, which builds a new browser: the generated root is made from that
    // browser's first stack entry and would be lost with the old one.
    m_browser->resetRoot(WvnDriveDemo::demoRoot(m_browser->stack().entries().first(), MySrcType_e::Webdav));
    emit folderChanged();
}

void WvnWebdavFolders::setRouteArgument(const QVariant &arg)
{
    m_arg = arg;
    if (m_demo)
        return;
    bool ok = false;
    const qint64 id = arg.toLongLong(&ok);
    // Stays blank if the argument is no number or no connection has that id; the browser is built
    // from it all the same.
    WebdavEntity_c record;
    if (m_store && ok)
        for (const WebdavEntity_c &r : m_store->list_my())
            if (r.id == id)
                record = r;
    setRecord(record);
    // setRecord only builds the browser; loading the root is started here and not waited for, as a
    // property setter cannot wait.
    detach([](QPointer<WvnWebdavFolders> self) -> QCoro::Task<> {
        if (!self || self->m_demo)
            co_return;
        auto loading = self->initDo();
        co_await loading;
    }(QPointer<WvnWebdavFolders>(this)), "WvnWebdavFolders.init");
}

void WvnWebdavFolders::setRecord(const WebdavEntity_c &record)
{
    m_record = record;
    std::function<QCoro::Task<>()> upload;
    if (LocalSongPickPort::isBound())
        upload = [this]() -> QCoro::Task<> {
            auto picking = uploadPicked();
            co_await picking;
        };
    // the views showing the old list move to the new one before it goes
    const std::unique_ptr<WebdavFolderList> old = std::move(m_browser);
    m_browser = std::make_unique<WebdavFolderList>(record, upload);
    // "更多 → 搜索": the search sheet over the open folder, filtering its entries
    m_browser->setSearchTap([this] {
        // The sheet gets its own list, rooted at the folder open at the moment of the tap, so
        // filtering leaves the page's list alone.
        auto files = std::make_unique<WebdavFolderList>(m_record);
        files->resetRoot(m_browser->stack().current());
        DriveSearchSheet::showFiltering(std::move(files));
    });
    connect(m_browser.get(), &MyDirBrowser::folderChanged, this, &WvnWebdavFolders::folderChanged);
    connect(m_browser.get(), &MyDirBrowser::scrollOffsetRequested, this, &WvnWebdavFolders::scrollOffsetRequested);
    emit folderChanged();
}

MyListBaseStore *WvnWebdavFolders::list() const
{
    return m_browser->list();
}

QString WvnWebdavFolders::folderPath() const
{
    return m_browser->folderPath();
}

bool WvnWebdavFolders::isFolderRoot() const
{
    return m_browser->isFolderRoot();
}

bool WvnWebdavFolders::canUpload() const
{
    return m_browser->hasUpload();
}

void WvnWebdavFolders::up()
{
    m_browser->onFolderUpTap();
}

void WvnWebdavFolders::setScrollOffset(double offset)
{
    m_browser->setScrollOffset(offset);
}

bool WvnWebdavFolders::back()
{
    return m_browser->backRequested();
}

void WvnWebdavFolders::upload()
{
    if (canUpload())
        detach(uploadPicked(), "WvnWebdavFolders.upload");
}

QCoro::Task<bool> WvnWebdavFolders::initDo()
{
    auto opening = m_browser->openRoot();
    co_return co_await opening;
}

QCoro::Task<> WvnWebdavFolders::uploadPicked()
{
    // Tested again, because the browser's upload action was made earlier and the picker may have
    // been unbound since.
    if (!LocalSongPickPort::isBound())
        co_return;
    const auto alive = m_alive.watch();
    auto picking = LocalSongPickPort::bound()(true);
    const std::optional<QList<SongEntity_c>> songs = co_await picking;
    if (!alive || !songs || songs->isEmpty())
        co_return;
    // the folder open when the picker closed
    const QString folder = m_browser->stack().currentId();
    QPointer<WvnWebdavFolders> self(this);
    // The folder is captured by value because the user may walk on during the upload: begun in one
    // folder and finished while another is open, the ids differ, so the open one is not reloaded
    // and the first is only forgotten.
    WebdavUploadRun::begin(m_record, folder, *songs, [self, folder] {
        if (!self)
            return;
        // the folder shows what went up; shown or not, its listing is read again
        if (self->m_browser->stack().currentId() == folder)
            self->m_browser->reload();
        else
            self->m_browser->forgetLoaded(folder);
    });
}
