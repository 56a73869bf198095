/*
 * Walks the user from the bound account to its favourites folders, and from a folder to a sheet of
 * its videos that can be imported into the song list. show() owns the outer flow: it opens the
 * folder list, starts the account and folder lookups, waits for the close and turns the collected
 * imported flag into the behaviour for the caller. Each folder tap builds its own video sheet and
 * view, which are dropped again when that sheet closes. The lookups run detached from the sheets,
 * so code after an await first checks that its object still exists.
 */
#include "app/songedit/bili_star_sheet.h"

#include "app/shell/route_table.h"
#include "app/songedit/bili_video_sheet_view.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"

#include <QVariantMap>

BiliStarSheet::BiliStarSheet(QPointer<WvnSongListStore> list, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
    , m_navigator(navigator)
{
}

QVariantList BiliStarSheet::folders() const
{
    QVariantList out;
    for (int i = 0; i < m_folders.size(); ++i) {
        const BiliStarFolderEntity_c &f = m_folders[i];
        out << QVariantMap{{QStringLiteral("lead"), QString::number(i + 1)},
                           {QStringLiteral("title"), f.title},
                           {QStringLiteral("intro"), f.intro},
                           {QStringLiteral("count"), f.mediaCount}};
    }
    return out;
}

// Two lookups in a row, the second needing the mid from the first. Without an account the
// placeholders end before the question appears, so the list behind it does not look as if it were
// still loading.
QCoro::Task<> BiliStarSheet::start()
{
    const auto alive = m_alive.watch();
    auto asking = BiliListPorts::get().account();
    const auto account = co_await asking;
    if (!alive)
        co_return;
    if (!account) {
        m_loading = false;
        emit changed();
        detach(askToBind(), "BiliStarSheet.askToBind");
        co_return;
    }
    auto listing = BiliListPorts::get().starFolders(QString::number(account->mid));
    const auto folders = co_await listing;
    if (!alive)
        co_return;
    // A failed folder listing is shown like an account without folders: an empty list with the
    // placeholders ended.
    setFolders(folders.value_or(QList<BiliStarFolderEntity_c>{}));
}

void BiliStarSheet::setFolders(QList<BiliStarFolderEntity_c> folders)
{
    m_folders = std::move(folders);
    m_loading = false;
    emit changed();
}

QCoro::Task<> BiliStarSheet::askToBind()
{
    const auto alive = m_alive.watch();
    MyAlertOptions o;
    o.contentStr = QStringLiteral("是否前往绑定Bili账号?");
    o.textConfirm = QStringLiteral(" 前往 ");
    // The answer is shared between the alert's callback and this suspended coroutine, so the
    // callback has valid memory to write to whichever of the two ends first. It stays false unless
    // the confirm button was used.
    const auto going = std::make_shared<bool>(false);
    o.onConfirm = [going] {
        *going = true;
        MySheets::get().back();
        return std::optional<QVariant>();
    };
    auto asking = MySheets::showAlert(QStringLiteral("请先绑定Bili账号"), std::move(o));
    co_await asking;
    if (!alive || !*going)
        co_return;
    // the account page is a page of the stack: the sheet would cover it, so it closes
    emit closeRequested();
    if (m_navigator)
        m_navigator->open(QStringLiteral("/plugins/bilibiliSetting"));
}

void BiliStarSheet::tapFolder(int index)
{
    detach(tapFolderDo(index), "BiliStarSheet.tapFolder");
}

QCoro::Task<bool> BiliStarSheet::tapFolderDo(int index)
{
    if (index < 0 || index >= m_folders.size())
        co_return false;
    const auto alive = m_alive.watch();
    // The folder is passed by value, so the open video sheet does not depend on the folder list
    // staying unchanged.
    auto opening = toLeadTap(m_list, m_folders[index]);
    const bool imported = co_await opening;
    // The flag below is a member and is skipped when this sheet is gone, but the caller still
    // learns whether the folder was imported.
    if (!alive)
        co_return imported;
    // once set, the flag stays: a later folder closed without importing keeps it
    m_imported = m_imported || imported;
    co_return imported;
}

namespace {
// Fetches the folder's record again, puts it in the header and then lists the videos with it.
// Sheet and view are held weakly because the user can close them while a request is under way.
QCoro::Task<> loadStarFolder(QPointer<BiliVideoSheetView> view, QPointer<BiliVideoSheet> sheet,
                             BiliStarFolderEntity_c folder)
{
    if (!sheet)
        co_return;
    auto loading = sheet->load([view, folder](BiliVideoSheet &s) -> QCoro::Task<BiliListPorts::Videos> {
        QPointer<BiliVideoSheet> guard(&s);
        // Taken before the first await, as pageFn() requires, so that it belongs to this load and
        // not to a later one.
        const BiliListPorts::PageFn onPage = s.pageFn();
        auto asking = BiliListPorts::get().starFolder(QString::number(folder.id));
        const auto fresh = co_await asking;
        // Returning here when the record is missing or the sheet is closed avoids a listing nobody
        // would see, and also means the loading box below gets a live sheet.
        if (!fresh || !guard || guard->isClosed())
            co_return std::nullopt;
        if (view)
            view->setHeader(*fresh);
        // The box is a local of the coroutine, so it stays up during the listing and is destroyed
        // when the loader returns, whether or not videos came back.
        BiliLoadingBox box(*guard);
        auto listing = BiliListPorts::get().starVideos(*fresh, onPage);
        co_return co_await listing;
    });
    co_await loading;
}
} // namespace

QCoro::Task<bool> BiliStarSheet::toLeadTap(QPointer<WvnSongListStore> list, BiliStarFolderEntity_c folder)
{
    auto *sheet = new BiliVideoSheet(BiliImportKind_e::Star, &MySheets::get());
    QPointer<BiliVideoSheet> guard(sheet);
    // The view is a child of the sheet, so deleting the sheet below removes both. The header
    // starts with the folder as listed and is replaced when the fresh record arrives.
    auto *view = new BiliVideoSheetView(sheet, std::move(list), sheet);
    view->setHeader(folder);
    // The load is detached so that the sheet can open at once; awaiting it here would hold the
    // sheet back until the videos were in.
    detach(loadStarFolder(view, sheet, folder), "BiliStarSheet.loadFolder");
    auto showing = BiliVideoSheetView::show(view, QStringLiteral("导入Bili收藏夹"));
    const bool imported = co_await showing;
    if (guard)
        guard->deleteLater();
    co_return imported;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliStarSheet::show(QPointer<WvnSongListStore> list,
                                                                    MyRoute_c *navigator)
{
    auto *sheet = new BiliStarSheet(std::move(list), navigator, &MySheets::get());
    QPointer<BiliStarSheet> guard(sheet);
    QObject::connect(sheet, &BiliStarSheet::closeRequested, sheet, [sheet] { BiliVideoSheetView::closeSheetOf(sheet); });
    MyBottomSheetOptions options;
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("导入Bili收藏夹"),
        WvnRoute_c::shellPage(QStringLiteral("BiliStarSheetContent.qml")), std::move(options));
    // after the sheet is up, so the question about binding stands above it
    detach(sheet->start(), "BiliStarSheet.start");
    co_await showing;
    bool imported = false;
    // Imports add up over the folders: if the first is imported and the second closed without
    // importing, the flag is still true and the result is SaveAndUpdate.
    if (guard) {
        imported = guard->imported();
        guard->deleteLater();
    }
    co_return imported ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}
