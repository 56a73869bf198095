/*
 * Puts a BiliVideoSheet's rows and ticks into a list model for QML and runs the bottom sheet that
 * shows them. State comes in one way: the sheet's changed signal runs sync, which refreshes the
 * copies held here and then emits this view's own changed. Taps go the other way, through toggle
 * and importTap to the sheet, and show up only once the sheet signals back. The sheet and the song
 * list are held weakly, so either may vanish while the view lives.
 */
#include "app/songedit/bili_video_sheet_view.h"

#include "app/shell/route_table.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/parse.h"

#include <QVariantMap>

BiliVideoSheetView::BiliVideoSheetView(BiliVideoSheet *sheet, QPointer<WvnSongListStore> list, QObject *parent)
    : QObject(parent)
    , m_sheet(sheet)
    , m_list(std::move(list))
{
    // The order counts: sync addresses "ticked" as the fourth role, so a role put before it must
    // shift that offset too.
    QList<MyListRole_c<Row>> roles{
        {"title", [this](const Row &r) { return QVariant(rowTitle(r.video)); }},
        {"second", [](const Row &r) { return QVariant(r.video.own); }},
        {"duration", [](const Row &r) { return QVariant(MyParse_c::formatDurationToStr(r.video.duration * 1000)); }},
        {"ticked", [this](const Row &r) { return QVariant(m_ticked.contains(r.index)); }},
    };
    m_model = new MyRecordListModel<Row>(std::move(roles), this);
    if (sheet)
        connect(sheet, &BiliVideoSheet::changed, this, &BiliVideoSheetView::sync);
    // Rows the sheet already holds appear at once, without waiting for its next signal.
    sync();
}

QString BiliVideoSheetView::leadSuffix() const
{
    return m_sheet && m_sheet->kind() == BiliImportKind_e::Up ? QStringLiteral(": ") : QString();
}

QString BiliVideoSheetView::rowTitle(const BiliVideoInfoEntity_c &video) const
{
    // the favourites show the part's title, which the listing gives per entry
    const bool star = m_sheet && m_sheet->kind() == BiliImportKind_e::Star;
    // A favourites entry without pages falls back to the video's own title.
    return star && !video.pages.isEmpty() ? video.pages.first().part : video.title;
}

void BiliVideoSheetView::sync()
{
    if (!m_sheet)
        return;
    const QList<BiliVideoInfoEntity_c> &rows = m_sheet->rows();
    // Must come before the model is refreshed, since the "ticked" role reads this set.
    m_ticked = QSet<int>(m_sheet->ticked().cbegin(), m_sheet->ticked().cend());
    // a load gives new rows; a tap only changes the ticks, which the rows' look follows
    if (rows.constData() != m_shown.constData() || rows.size() != m_shown.size()) {
        // Holding this copy shares the buffer, so a later write to the sheet's list detaches it to
        // another address, which the pointer comparison above notices.
        m_shown = rows;
        QList<Row> items;
        items.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i)
            items << Row{i, rows[i]};
        m_model->setItems(std::move(items));
    } else if (!rows.isEmpty()) {
        // Both ends are inclusive: five rows give 0 to 4. The empty check keeps the range from
        // becoming 0 to -1.
        m_model->rowsLookChanged(0, int(rows.size()) - 1, MyListModel::FirstItemRole + 3);
    }
    emit changed();
}

QVariantList BiliVideoSheetView::rows() const
{
    QVariantList out;
    if (!m_sheet)
        return out;
    const auto &rows = m_sheet->rows();
    for (int i = 0; i < rows.size(); ++i)
        out << QVariantMap{{QStringLiteral("lead"), QString::number(i + 1) + leadSuffix()},
                           {QStringLiteral("title"), rowTitle(rows[i])},
                           {QStringLiteral("second"), rows[i].own},
                           {QStringLiteral("duration"), MyParse_c::formatDurationToStr(rows[i].duration * 1000)},
                           {QStringLiteral("ticked"), m_ticked.contains(i)}};
    return out;
}

void BiliVideoSheetView::setHeader(const BiliStarFolderEntity_c &folder)
{
    m_header = folder;
    emit changed();
}

void BiliVideoSheetView::toggle(int index)
{
    if (m_sheet)
        m_sheet->toggle(index);
}

void BiliVideoSheetView::importTap()
{
    if (m_sheet) {
        // With the song list gone there is nothing to import into, so the sheet's work is just
        // ended.
        if (m_list)
            m_sheet->importInto(*m_list);
        else
            m_sheet->close();
    }
    emit closeRequested();
}

void BiliVideoSheetView::closeSheetOf(QObject *sheetObject)
{
    MySheets::get().closeShowing(sheetObject);
}

QCoro::Task<bool> BiliVideoSheetView::show(BiliVideoSheetView *view, QString title)
{
    // The view can be destroyed while the coroutine is suspended, so after the wait it is reached
    // only through this guard.
    QPointer<BiliVideoSheetView> guard(view);
    QObject::connect(view, &BiliVideoSheetView::closeRequested, view, [view] { closeSheetOf(view); });
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(view)}};
    auto showing = MySheets::showBottomSheet(std::move(title),
        WvnRoute_c::shellPage(QStringLiteral("BiliVideoSheetContent.qml")), std::move(options));
    co_await showing;
    if (!guard || !guard->m_sheet)
        co_return false;
    guard->m_sheet->close(); // any way of closing drops a running load
    co_return guard->m_sheet->imported();
}
