/*
 * Keeps drive folders that arrive page by page. cLoadDir asks the drive for one page, merges it
 * into the folder's entry and song lists and records the marker of the next page; opening a
 * folder, loading more, select-all and the folder walk all reach the drive through it, the last
 * two by way of cLoadDirAll. What they share is the marker per folder id, where an empty string is
 * the end, and a count of first pages that tells late answers apart. The coroutines watch m_alive,
 * since the list can go away while they wait.
 */
#include "store/drives/paged_folder_list.h"

#include "quillon/util/clock.h"

#include <QPointer>
#include <QSet>

namespace {

// A task of its own, so the wait can run beside a page request and be awaited after it.
QCoro::Task<> pagedPause(std::chrono::milliseconds d)
{
    co_await Clock::sleep(d);
}

} // namespace

// The lambda takes `this` before m_page and m_paging are set, so the base may keep it during
// construction but must not run it yet.
PagedFolderList::PagedFolderList(MyDirEntity_c root, PageFn page, Paging paging, DriveOptions options, QObject *parent)
    : OutDriveFolderList(
          std::move(root),
          [this](MyDirEntity_c folder) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
              // a folder opens with its first page
              auto loading = cLoadDir(folder, std::nullopt, m_paging.firstPageSize);
              if (!co_await loading)
                  co_return std::nullopt;
              co_return folder.children ? *folder.children : QList<MyDirEntity_c>();
          },
          std::move(options), parent)
    , m_page(std::move(page))
    , m_paging(paging)
{
    // The loader given to the base stops after the first page; a walk needs the whole folder, so
    // it gets this one.
    m_walkLoader = [this](MyDirEntity_c folder, DriveWalkProgress *progress) {
        return loadAllEntries(std::move(folder), progress);
    };
    list()->setAdapter(this);
}

// Three answers to tell apart: none when no first page is known, empty when the folder is read to
// its end, otherwise the marker to ask with next.
std::optional<QString> PagedFolderList::marker(const QString &folderId) const
{
    const auto it = m_markers.constFind(folderId);
    if (it == m_markers.constEnd())
        return std::nullopt;
    return *it;
}

MyListHooks_c PagedFolderList::hooks() const
{
    MyListHooks_c h = OutDriveFolderList::hooks();
    h.onLoadMore = true;
    h.onCheckAllTap = true;
    return h;
}

void PagedFolderList::setPickMode(std::function<bool(const MyDirEntity_c &)> picked,
                                  std::function<void(const MyDirEntity_c &)> tap)
{
    m_picked = std::move(picked);
    m_pickTap = std::move(tap);
}

bool PagedFolderList::selected(int index)
{
    if (!m_picked)
        return OutDriveFolderList::selected(index);
    // The bounds are tested first because the index may come from a list that has been replaced by
    // a shorter one.
    return index >= 0 && index < store().count() && m_picked(store().list()[index]);
}

void PagedFolderList::onItemTap(int index)
{
    // Folders and indexes out of range go to the base even in pick mode, so only files are handed
    // to m_pickTap.
    if (!m_pickTap || index < 0 || index >= store().count() || !store().list()[index].isFile()) {
        OutDriveFolderList::onItemTap(index);
        return;
    }
    m_pickTap(store().list()[index]);
}

void PagedFolderList::onPositionTap()
{
    if (!m_picked) {
        OutDriveFolderList::onPositionTap();
        return;
    }
    // Copied, so the test given to the store does not depend on this list's member.
    const auto picked = m_picked;
    store().scrollToFirstWhen([picked](const MyDirEntity_c &e, int) { return picked(e); });
}

void PagedFolderList::setCrude(bool on)
{
    if (m_crude == on)
        return;
    m_crude = on;
    emit crudeChanged();
}

// Example of a dropped answer: "load more" goes out under listing 1, a refresh asks for the first
// page and makes it 2, and the late page then finds 2 and is not appended to the new list.
// Likewise, of two loads sent with one marker, the first back moves the marker on and the second
// is dropped.
QCoro::Task<bool> PagedFolderList::cLoadDir(MyDirEntity_c &folder, std::optional<QString> marker, int size)
{
    if (marker && marker->isEmpty())
        co_return true; // nothing left
    const auto alive = m_alive.watch();
    const QString id = folder.entryId;
    // Counted before the request goes out, so later pages already under way stop matching at once.
    if (!marker)
        ++m_firstPages[id];
    const quint64 listing = m_firstPages.value(id);
    // A local copy keeps the function object alive while its coroutine is suspended, even if this
    // list is destroyed meanwhile.
    const PageFn page = m_page;
    auto loading = page(folder, marker, size);
    const std::optional<DrivePage_c> got = co_await loading;
    // `alive` comes first: after it fails, no member may be touched.
    if (!alive || !got)
        co_return false;
    // the folder was read again, or another load paged it on, while this page came
    if (m_firstPages.value(id) != listing || (marker && m_markers.value(id) != *marker))
        co_return false;
    QList<MyDirEntity_c> entries = got->entries;
    QString next = got->next;
    // With 20 entries held and one new file at the top of the folder, the next page may begin with
    // the old twentieth entry; it is filtered out by id and 19 are appended.
    if (marker && folder.children) {
        QSet<QString> held;
        for (const MyDirEntity_c &e : std::as_const(*folder.children))
            held.insert(e.entryId);
        entries.removeIf([&held](const MyDirEntity_c &e) { return held.contains(e.entryId); });
        // a service that keeps answering with the same page, or the same marker, never ends by itself
        if (entries.isEmpty() || next == *marker)
            next.clear();
    }
    m_markers.insert(id, next);
    // Sorted page by page, not over the whole list, so rows already shown keep their places when a
    // page is appended.
    const QList<MyDirEntity_c> sorted = MyDirEntity_c::sortList(entries);
    QList<SongEntity_c> songs;
    for (const MyDirEntity_c &e : std::as_const(entries))
        if (e.song)
            songs << *e.song;
    if (!marker || !folder.children) {
        // the first page: the list (and songs) in place, so rows that share them see it
        if (!folder.children)
            folder.children = std::make_shared<QList<MyDirEntity_c>>();
        if (!folder.songs)
            folder.songs = std::make_shared<QList<SongEntity_c>>();
        *folder.children = sorted;
        *folder.songs = songs;
    } else {
        *folder.children += sorted;
        if (!folder.songs)
            folder.songs = std::make_shared<QList<SongEntity_c>>();
        *folder.songs += songs;
    }
    co_return true;
}

void PagedFolderList::showIfCurrent(const MyDirEntity_c &folder)
{
    // the user may have moved on while the page came: only the folder shown is redrawn
    const MyDirEntity_c &now = stack().current();
    // The id alone is not enough: a folder read again has the same id but may hold another list,
    // so the shared pointer is compared too. While search results are shown nothing is redrawn.
    if (now.entryId != folder.entryId || now.children != folder.children || !m_crude)
        return;
    store().update_list(*folder.children);
}

QCoro::Task<MyListLoadResult_e> PagedFolderList::onLoadMore()
{
    if (!m_crude)
        co_return MyListLoadResult_e::NoMore;
    const auto alive = m_alive.watch();
    MyDirEntity_c folder = stack().current();
    const std::optional<QString> before = marker(folder.entryId);
    if (before && before->isEmpty())
        co_return MyListLoadResult_e::NoMore;
    // a folder without a marker loads its first page again
    auto loading = cLoadDir(folder, before, m_paging.firstPageSize);
    co_await loading;
    if (!alive)
        co_return MyListLoadResult_e::None;
    if (folder.children)
        showIfCurrent(folder);
    const std::optional<QString> after = marker(folder.entryId);
    // Still no marker means that the first page did not come.
    if (!after)
        co_return MyListLoadResult_e::Fail;
    co_return after->isEmpty() ? MyListLoadResult_e::NoMore : MyListLoadResult_e::Success;
}

// True does not promise a complete folder: a later page that fails, a stop from the box or a false
// from onSizeUpdate also ends the load with what was read so far.
QCoro::Task<bool> PagedFolderList::cLoadDirAll(MyDirEntity_c &folder, bool doUpdate, bool showLoading,
                                               std::function<bool(int)> onSizeUpdate)
{
    const auto alive = m_alive.watch();
    if (!folder.children) {
        auto first = cLoadDir(folder, std::nullopt, m_paging.allPageSize);
        co_await first;
        if (!alive)
            co_return false;
    }
    const std::optional<QString> start = marker(folder.entryId);
    if (!start || !folder.children)
        co_return false;
    if (start->isEmpty())
        co_return true;
    MyDirEntity_c target = folder; // shares the entries with the caller's
    // one page (each at least `pause` apart); (count, whether to go on)
    auto step = [this, alive, target, doUpdate, onSizeUpdate]() mutable -> QCoro::Task<std::pair<int, bool>> {
        const std::optional<QString> next = marker(target.entryId);
        // Read anew for each step, because another load may have moved this folder on or finished
        // it in between.
        if (!next || next->isEmpty())
            co_return std::make_pair(int(target.children->size()), false);
        // Started before the request and awaited after it, so the two overlap: with a pause of 400
        // ms, a page that takes 150 ms makes a step of 400 ms, and one that takes 600 ms adds no
        // further wait.
        auto pausing = pagedPause(m_paging.pause);
        auto loading = cLoadDir(target, next, m_paging.allPageSize);
        const bool ok = co_await loading;
        co_await pausing;
        if (!alive)
            co_return std::make_pair(0, false);
        const int count = int(target.children->size());
        if (!ok)
            co_return std::make_pair(count, false);
        if (doUpdate)
            showIfCurrent(target);
        const std::optional<QString> after = marker(target.entryId);
        const bool more = after && !after->isEmpty();
        if (onSizeUpdate && !onSizeUpdate(count))
            co_return std::make_pair(count, false);
        co_return std::make_pair(count, more);
    };
    if (showLoading) {
        auto showing = DriveFolderWalk::showListLoading(
            [step](int, bool stopped) mutable -> QCoro::Task<std::pair<int, bool>> {
                // Looked at before a page is requested, so a stop takes effect between pages.
                if (stopped)
                    co_return std::make_pair(0, false);
                auto one = step();
                co_return co_await one;
            });
        co_await showing;
    } else {
        for (;;) {
            auto one = step();
            const auto [count, more] = co_await one;
            if (!more || !alive)
                break;
        }
    }
    co_return true;
}

// `folder` is a copy, and dropping its pointers makes cLoadDir create new lists, so rows sharing
// the old ones keep their entries. After a stop the entries read so far are returned.
QCoro::Task<std::optional<QList<MyDirEntity_c>>> PagedFolderList::loadAllEntries(MyDirEntity_c folder,
                                                                                 DriveWalkProgress *progress)
{
    folder.children.reset(); // a walk reads the folder whole, from its first page
    folder.songs.reset();
    QPointer<DriveWalkProgress> counters(progress);
    auto loading = cLoadDirAll(folder, false, false, [counters](int count) {
        // If the counters are gone, the load goes on without being counted.
        if (!counters)
            return true;
        counters->setLoading(count);
        return !counters->stopped();
    });
    if (!co_await loading || !folder.children)
        co_return std::nullopt;
    co_return *folder.children;
}

void PagedFolderList::onCheckAllTap()
{
    detach(checkAllDo(), "PagedFolderList.checkAll");
}

QCoro::Task<> PagedFolderList::checkAllDo()
{
    const int n = store().count();
    // With 20 of 20 rows checked the tap clears them; with 19 of 20 it loads the rest and checks
    // everything.
    if (n > 0 && store().checkCount() == n) {
        store().setChecks({});
        co_return;
    }
    const auto alive = m_alive.watch();
    // Search results have no pages to fetch, so only the rows present are checked.
    if (m_crude) {
        MyDirEntity_c folder = stack().current();
        auto loading = cLoadDirAll(folder);
        co_await loading;
        if (!alive)
            co_return;
        showIfCurrent(folder);
    }
    store().ensureEditOpen();
    QList<int> all;
    // The count is read again here, since loading the remaining pages may have made the list
    // longer.
    for (int i = 0; i < store().count(); ++i)
        all << i;
    store().setChecks(all);
}

void PagedFolderList::startAt(const PagedFolderList &from)
{
    const MyDirEntity_c &folder = from.stack().current();
    // Without the marker, the first "load more" in the new list would ask for the first page again
    // instead of going on.
    const auto it = from.m_markers.constFind(folder.entryId);
    if (it != from.m_markers.constEnd())
        m_markers.insert(folder.entryId, *it);
    resetRoot(folder);
}

void PagedFolderList::searchDrive(const QString &text)
{
    detach(searchDriveDo(text), "PagedFolderList.searchDrive");
}

QCoro::Task<> PagedFolderList::searchDriveDo(QString text)
{
    // Taken for the empty text as well, so an answer still on its way cannot replace the folder
    // just shown again.
    const Generation::Ticket ticket = m_searches.next();
    if (text.trimmed().isEmpty() || !m_search) {
        setCrude(true);
        const MyDirEntity_c &folder = stack().current();
        store().update_list(folder.children ? *folder.children : QList<MyDirEntity_c>());
        co_return;
    }
    const auto alive = m_alive.watch();
    const SearchFn search = m_search;
    auto asking = search(text);
    const std::optional<QList<MyDirEntity_c>> found = co_await asking;
    // Only the newest search may show its result, whatever order the answers come in.
    if (!alive || !m_searches.isCurrent(ticket))
        co_return;
    setCrude(false);
    // A failed search shows an empty list, the same as one that found nothing.
    store().update_list(found ? MyDirEntity_c::sortList(*found) : QList<MyDirEntity_c>());
}

QCoro::Task<bool> PagedFolderList::onReflush()
{
    // Leaves the search results first, as the reload is of the folder.
    setCrude(true);
    auto again = OutDriveFolderList::onReflush();
    co_return co_await again;
}
