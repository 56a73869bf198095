/*
 * Imports an uploader's videos, reached from a typed user id either directly or through the
 * uploader's folders. Both ways end in toLeadTap(), which takes a loader coroutine and runs it on
 * one video sheet model owned by this object and reused for each opening. The folder list is
 * guarded by a generation ticket, because a new id can be entered while an older listing is still
 * running. show() waits for the outer sheet to close, stops what is still loading and reports
 * whether anything was imported.
 */
#include "app/songedit/bili_up_sheet.h"

#include "app/shell/route_table.h"
#include "app/songedit/bili_video_sheet_view.h"
#include "manager/bili_ids.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"

#include <QVariantMap>

BiliUpSheet::BiliUpSheet(QPointer<WvnSongListStore> list, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
{
}

void BiliUpSheet::setMode(int mode)
{
    // Any number other than that of Folders is taken as Created, so an unexpected value from the
    // view still gives a valid mode.
    const Mode_e m = mode == int(Mode_e::Folders) ? Mode_e::Folders : Mode_e::Created;
    if (m == m_mode)
        return;
    m_mode = m;
    emit changed();
}

QVariantList BiliUpSheet::folders() const
{
    QVariantList out;
    for (int i = 0; i < m_folders.size(); ++i) {
        const BiliUpFolderEntity_c &f = m_folders[i];
        out << QVariantMap{{QStringLiteral("lead"), QString::number(i + 1) + QStringLiteral(": ")},
                           {QStringLiteral("name"), f.name},
                           {QStringLiteral("id"), QString::number(f.id)},
                           {QStringLiteral("count"), f.total}};
    }
    return out;
}

void BiliUpSheet::leadTap()
{
    detach(leadTapDo(), "BiliUpSheet.leadTap");
}

// The result says whether the id was accepted and this sheet outlived the video sheet, not whether
// songs were imported: closing the video sheet without importing still gives true. Folder mode
// gives true even when the listing failed.
QCoro::Task<bool> BiliUpSheet::leadTapDo()
{
    const auto mid = BiliIds::getBiliUidFromStr(m_input.value());
    if (!mid) {
        MyPopup::showSWinToast(QStringLiteral("请输入正确的bili用户uid"));
        co_return false;
    }
    // The field is rewritten with the bare id that was found in the text, so the user sees which
    // uploader is asked for.
    m_input.setValue(QString::number(*mid));
    if (m_mode == Mode_e::Folders) {
        auto loading = loadFolders(*mid);
        co_await loading;
        co_return true;
    }
    const auto alive = m_alive.watch();
    const qint64 upMid = *mid;
    auto opening = toLeadTap([upMid](BiliVideoSheet &s) -> QCoro::Task<BiliListPorts::Videos> {
        // The page callback and the box both refer to this load: the callback is taken before the
        // await, and the box lives until the listing ends. maxUploadPages is the page limit passed
        // to the listing.
        const BiliListPorts::PageFn onPage = s.pageFn();
        BiliLoadingBox box(s);
        auto listing = BiliListPorts::get().upCreated(upMid, maxUploadPages, onPage);
        co_return co_await listing;
    });
    const bool imported = co_await opening;
    if (!alive)
        co_return false;
    // Importing the uploads directly finishes the job, so this sheet closes too. Importing a
    // folder, in tapFolderDo(), leaves it open for further folders.
    if (imported) {
        m_imported = true;
        emit closeRequested();
    }
    co_return true;
}

QCoro::Task<> BiliUpSheet::loadFolders(qint64 mid)
{
    // Each call makes the earlier ticket stale. If id 5 is asked and then id 8, a late answer for
    // 5 is dropped without touching the list or the loading flag, and the answer for 8 ends the
    // loading.
    const auto ticket = m_folderGen.next();
    const auto alive = m_alive.watch();
    m_loading = true;
    emit changed();
    auto listing = BiliListPorts::get().upFolders(mid);
    const auto folders = co_await listing;
    // a newer id's listing overtook this one
    if (!alive || !m_folderGen.isCurrent(ticket))
        co_return;
    if (!folders)
        MyPopup::showSWinToast(QStringLiteral("加载失败"));
    // On failure the folders already shown are put back, so a failed request does not empty the
    // list; an answer with no folders does. Going through setFolders() in both cases ends the
    // loading state.
    setFolders(folders.value_or(m_folders));
}

void BiliUpSheet::setFolders(QList<BiliUpFolderEntity_c> folders)
{
    m_folders = std::move(folders);
    m_loading = false;
    emit changed();
}

void BiliUpSheet::tapFolder(int index)
{
    detach(tapFolderDo(index), "BiliUpSheet.tapFolder");
}

QCoro::Task<bool> BiliUpSheet::tapFolderDo(int index)
{
    if (index < 0 || index >= m_folders.size())
        co_return false;
    // A copy, because the list can be replaced by another listing while the loader is still
    // waiting.
    const BiliUpFolderEntity_c folder = m_folders[index];
    const auto alive = m_alive.watch();
    // The uploader's record is needed for the folder listing, so it is fetched first, and without
    // it the load ends with no answer. This listing takes no page callback: its videos arrive in
    // one piece.
    auto opening = toLeadTap([folder](BiliVideoSheet &) -> QCoro::Task<BiliListPorts::Videos> {
        auto asking = BiliListPorts::get().upInfo(folder.mid);
        const auto up = co_await asking;
        if (!up)
            co_return std::nullopt;
        auto listing = BiliListPorts::get().upFolderVideos(*up, folder);
        co_return co_await listing;
    });
    const bool imported = co_await opening;
    if (!alive)
        co_return false;
    m_imported = m_imported || imported;
    co_return imported;
}

// Runs the loader on the shared model. load() gives false for an overtaken load or a closed sheet,
// and such a load shows no toast; an accepted one that leaves no rows does.
QCoro::Task<> BiliUpSheet::loadVideos(BiliVideoSheet::Loader loader)
{
    const auto alive = m_alive.watch();
    auto loading = m_videos.load(std::move(loader));
    const bool shown = co_await loading;
    // only the open sheet's own load speaks
    if (alive && shown && m_videos.rows().isEmpty())
        MyPopup::showSWinToast(QStringLiteral("加载失败"));
}

QCoro::Task<bool> BiliUpSheet::toLeadTap(BiliVideoSheet::Loader loader)
{
    // Must come before the load: the model may still be marked closed from its last use, and a
    // load on a closed sheet is dropped.
    m_videos.reopen();
    detach(loadVideos(std::move(loader)), "BiliUpSheet.loadVideos");
    // The view alone is made anew and deleted after each showing. The model is a member, so it
    // must not be deleted here, and its rows remain for the next opening.
    auto *view = new BiliVideoSheetView(&m_videos, m_list, this);
    QPointer<BiliVideoSheetView> guard(view);
    auto showing = BiliVideoSheetView::show(view, QStringLiteral("导入B站UP的视频"));
    const bool imported = co_await showing;
    if (guard)
        guard->deleteLater();
    co_return imported;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliUpSheet::show(QPointer<WvnSongListStore> list)
{
    auto *sheet = new BiliUpSheet(std::move(list), &MySheets::get());
    QPointer<BiliUpSheet> guard(sheet);
    QObject::connect(sheet, &BiliUpSheet::closeRequested, sheet, [sheet] { BiliVideoSheetView::closeSheetOf(sheet); });
    MyBottomSheetOptions options;
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("导入B站UP的视频"),
        WvnRoute_c::shellPage(QStringLiteral("BiliUpSheetContent.qml")), std::move(options));
    co_await showing;
    bool imported = false;
    if (guard) {
        imported = guard->imported();
        // deleteLater() takes effect only once control is back in the event loop, so the video
        // model is closed first and a load still running has its answer dropped.
        guard->videos().close();
        guard->deleteLater();
    }
    co_return imported ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}
