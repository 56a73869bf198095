/*
 * Looks up one typed video id, lists the videos found for it and puts the ticked ones into a
 * playlist. Loading, ticks and import are left to m_sheet; this class adds the text input and the
 * looked-up video, which the import needs for the artist and the time. fetchDo fills the rows,
 * importTap uses them and asks for the close, and show waits for the close and reports whether an
 * import ran.
 */
#include "app/songedit/bili_collection_sheet.h"

#include "app/shell/route_table.h"
#include "app/songedit/song_editor.h"
#include "manager/bili_ids.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/parse.h"

#include <QVariantMap>

BiliCollectionSheet::BiliCollectionSheet(QPointer<WvnSongListStore> list, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
{
    connect(&m_sheet, &BiliVideoSheet::changed, this, &BiliCollectionSheet::changed);
}

QVariantList BiliCollectionSheet::rows() const
{
    QVariantList out;
    const auto &rows = m_sheet.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const BiliVideoInfoEntity_c &r = rows[i];
        out << QVariantMap{{QStringLiteral("pLabel"), r.pages.isEmpty() ? QString() : u'P' + QString::number(r.pages.first().page)},
                           {QStringLiteral("title"), r.title},
                           {QStringLiteral("bvid"), r.bvid},
                           {QStringLiteral("duration"), MyParse_c::formatDurationToStr(r.duration * 1000)},
                           {QStringLiteral("ticked"), m_sheet.ticked().contains(i)}};
    }
    return out;
}

void BiliCollectionSheet::fetch()
{
    detach(fetchDo(), "BiliCollectionSheet.fetch");
}

QCoro::Task<bool> BiliCollectionSheet::fetchDo()
{
    const auto bvid = BiliIds::getBvidFromStr(m_input.value());
    // Tested before anything is loaded, so a wrong input leaves the rows of the last fetch and
    // their ticks standing.
    if (!bvid) {
        MyPopup::showSWinToast(QStringLiteral("请输入正确的AV号或BV号"));
        co_return false;
    }
    m_input.setValue(*bvid);
    const auto alive = m_alive.watch();
    // The loader writes here while load runs, and m_lookedUp takes it over only when load reports
    // its rows as shown. So the looked-up video and the rows come from the same fetch.
    auto found = std::make_shared<std::optional<BiliVideoInfoEntity_c>>();
    auto loading = m_sheet.load([found, bvid = *bvid](BiliVideoSheet &) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        auto asking = SongEditorPorts::get().videoInfo(bvid);
        *found = co_await asking;
        // A failed lookup still counts as shown: load turns the missing list into an empty one,
        // and m_lookedUp is cleared with it.
        co_return *found ? std::optional((*found)->getList()) : std::nullopt;
    });
    const bool shown = co_await loading;
    // a fetch overtaken by a newer one (or a closed sheet) changes nothing
    if (!alive || !shown)
        co_return false;
    m_lookedUp = *found;
    emit changed();
    co_return true;
}

void BiliCollectionSheet::importTap()
{
    // importInto closes m_sheet itself; without a list that is done here, so a running fetch is
    // dropped on both paths.
    if (m_list)
        m_sheet.importInto(*m_list, m_lookedUp ? &*m_lookedUp : nullptr);
    else
        m_sheet.close();
    emit closeRequested();
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliCollectionSheet::show(QPointer<WvnSongListStore> list)
{
    auto *sheet = new BiliCollectionSheet(list, &MySheets::get());
    QPointer<BiliCollectionSheet> guard(sheet);
    QObject::connect(sheet, &BiliCollectionSheet::closeRequested, sheet, [sheet] { MySheets::get().closeShowing(sheet); });
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("导入bili视频合集"),
        WvnRoute_c::shellPage(QStringLiteral("BiliCollectionSheetContent.qml")), std::move(options));
    co_await showing;
    bool imported = false;
    if (guard) {
        guard->sheet().close(); // any way of closing ends a running fetch
        // close() leaves the imported flag alone, so it can still be read after it.
        imported = guard->sheet().imported();
        guard->deleteLater();
    }
    co_return imported ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}
