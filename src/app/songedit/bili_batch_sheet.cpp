/*
 * Imports many videos at once through two sheets: one lists the ids found in a pasted text and
 * fills each row as its lookup ends, the other ticks the parts of one row. The batch state lives
 * in m_batch, and its changed signal makes refreshRows copy that state into the row model the view
 * shows. show asks for the text on an input page and hands it to showOver, which makes the sheet,
 * starts the loading and waits for the close. Both sheets ask for their close with closeRequested;
 * the coroutine that waited then reads the outcome and deletes the object.
 */
#include "app/songedit/bili_batch_sheet.h"

#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "app/songedit/song_editor.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "quillon/util/parse.h"

#include <QVariantMap>

#include <algorithm>

// ---------------------------------------------------------------- a video's parts

BiliBatchParts::BiliBatchParts(const BiliVideoInfoEntity_c &video, const QList<qint64> &chosen, QObject *parent)
    : QObject(parent)
{
    // "ticked" is read from m_ticked and not from the item, so the model cannot notice a change by
    // itself; tap has to announce it.
    QList<MyListRole_c<BiliVideoInfoPagesItem_c>> roles{
        {"lead", [](const BiliVideoInfoPagesItem_c &p) { return QVariant(u'P' + QString::number(p.page)); }},
        {"title", [](const BiliVideoInfoPagesItem_c &p) { return QVariant(p.part); }},
        {"duration", [](const BiliVideoInfoPagesItem_c &p) { return QVariant(MyParse_c::formatDurationToStr(p.duration * 1000)); }},
        {"ticked", [this](const BiliVideoInfoPagesItem_c &p) { return QVariant(m_ticked.contains(p.page)); }},
    };
    m_rows = new MyRecordListModel<BiliVideoInfoPagesItem_c>(std::move(roles), this);
    m_rows->setItems(video.pages);
    // Pages the video does not have and repeats are dropped, so each page is held at most once and
    // a single removeOne in tap unticks it. For a video with pages 1 to 3, chosen {2, 2, 9}
    // becomes {2}.
    for (qint64 page : chosen)
        if (!m_ticked.contains(page)
            && std::any_of(video.pages.cbegin(), video.pages.cend(), [page](const auto &p) { return p.page == page; }))
            m_ticked << page;
}

void BiliBatchParts::tap(int row)
{
    if (row < 0 || row >= m_rows->size())
        return;
    const qint64 page = m_rows->at(row).page;
    // removeOne reports whether the page was ticked, so it both unticks and decides. A page ticked
    // again goes to the end: {1, 2, 3} with page 1 tapped twice becomes {2, 3, 1}, and the import
    // makes the songs in that order.
    if (!m_ticked.removeOne(page))
        m_ticked << page;
    // The 3 is the place of "ticked" in the constructor's role list, counted from zero (lead,
    // title, duration, ticked), and must follow any reordering there.
    m_rows->rowsLookChanged(row, row, MyListModel::FirstItemRole + 3);
}

QCoro::Task<> BiliBatchParts::open(BiliBatchParts *parts, QString title)
{
    // parts is sender and context alike, so the connection ends with it and the captured raw
    // pointer cannot outlive it.
    connect(parts, &BiliBatchParts::closeRequested, parts, [parts] { MySheets::get().closeShowing(parts); });
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("parts"), QVariant::fromValue<QObject *>(parts)}};
    auto showing = MySheets::showBottomSheet(std::move(title),
        WvnRoute_c::shellPage(QStringLiteral("BiliBatchPartsContent.qml")), std::move(options));
    co_await showing;
}

// The result is stored before the signal, since the close lets chooseParts go on and read it.
// cancel sends the same signal with m_result unset: an empty list means confirmed without ticks,
// no value means no choice.
void BiliBatchParts::confirm()
{
    // none ticked: the first part alone (the batch import's own rule)
    m_result = m_ticked;
    emit closeRequested();
}

// ---------------------------------------------------------------- the sheet

BiliBatchSheet::BiliBatchSheet(QPointer<WvnSongListStore> list, QString text, BiliBatchImport::VideoInfo videoInfo,
                               QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
    , m_text(std::move(text))
    , m_batch(videoInfo ? std::move(videoInfo)
                        : BiliBatchImport::VideoInfo([](QString bvid) { return SongEditorPorts::get().videoInfo(std::move(bvid)); }))
{
    QList<MyListRole_c<BiliBatchRow>> roles{
        {"title", [](const BiliBatchRow &r) { return QVariant(r.title); }},
        {"pages", [](const BiliBatchRow &r) { return QVariant(r.pages); }},
        {"tag", [](const BiliBatchRow &r) { return QVariant(r.tag); }},
        {"loaded", [](const BiliBatchRow &r) { return QVariant(r.loaded); }},
        {"hasParts", [](const BiliBatchRow &r) { return QVariant(r.hasParts); }},
    };
    m_rowsModel = new MyRecordListModel<BiliBatchRow>(std::move(roles), this);
    // The model is refreshed before the sheet's own signal goes out, so whoever reads rows() on
    // changed finds them up to date.
    connect(&m_batch, &BiliBatchImport::changed, this, [this] {
        refreshRows();
        emit changed();
    });
    connect(&m_batch, &BiliBatchImport::scrollTo, this, &BiliBatchSheet::scrollTo);
}

// A row counts as loaded by its chosen pages, not by its title: a video not found, or found
// without parts, has none and keeps showing its id. One chosen page of three gives the tag "1/3".
BiliBatchRow BiliBatchSheet::rowOf(const BiliVideoInfoEntity_c &video, const QList<qint64> &chosen)
{
    BiliBatchRow row;
    row.loaded = !chosen.isEmpty();
    row.title = row.loaded ? video.title + QStringLiteral(" - ") + video.own : video.bvid;
    row.pages = BiliBatchImport::selectionText(chosen);
    row.hasParts = !video.pages.isEmpty();
    if (row.hasParts)
        row.tag = QString::number(chosen.size()) + u'/' + QString::number(video.pages.size());
    return row;
}

void BiliBatchSheet::refreshRows()
{
    const auto &videos = m_batch.rows();
    QList<BiliBatchRow> rows;
    rows.reserve(videos.size());
    for (int i = 0; i < videos.size(); ++i)
        rows << rowOf(videos[i], m_batch.selections().value(i));
    // only the rows that changed: the list keeps its place while a pass fills it
    if (rows.size() != m_rowsModel->size()) {
        m_rowsModel->setItems(std::move(rows));
        return;
    }
    for (int i = 0; i < rows.size(); ++i)
        if (!(rows[i] == m_rowsModel->at(i)))
            m_rowsModel->setItem(i, rows[i]);
}

QCoro::Task<> BiliBatchSheet::start()
{
    // showOver does not wait for this coroutine and may delete the sheet during the sleep, so the
    // token is taken before it and tested before m_batch is touched.
    const auto alive = m_alive.watch();
    co_await Clock::sleep(std::chrono::milliseconds(readDelayMs));
    if (!alive)
        co_return;
    m_batch.setIds(BiliBatchImport::readIds(m_text));
    // Without ids no pass runs; setIds has then already cleared the loading flag, so backTap and
    // importTap are not held up.
    if (!m_batch.rows().isEmpty()) {
        auto pass = m_batch.loadPass();
        co_await pass;
    }
}

void BiliBatchSheet::backTap()
{
    if (m_batch.loading())
        return;
    emit closeRequested();
}

void BiliBatchSheet::importTap()
{
    if (m_batch.loading())
        return;
    // The import comes before the close request because showOver reads imported() once the sheet
    // has closed. Without a list only the close is left.
    if (m_list)
        m_batch.importInto(*m_list);
    emit closeRequested();
}

void BiliBatchSheet::tapRow(int row)
{
    detach(chooseParts(row), "BiliBatchSheet.chooseParts");
}

QCoro::Task<bool> BiliBatchSheet::chooseParts(int row, PartsSheet open)
{
    if (row < 0 || row >= m_batch.rows().size() || m_batch.rows()[row].pages.isEmpty())
        co_return false;
    // A copy, since the batch may assign its rows anew while the part sheet is open; the id in it
    // later tells whether the row is still the same.
    const BiliVideoInfoEntity_c video = m_batch.rows()[row];
    const auto alive = m_alive.watch();
    auto *parts = new BiliBatchParts(video, m_batch.selections().value(row), this);
    const QPointer<BiliBatchParts> guard(parts);
    if (!open)
        open = &BiliBatchParts::open;
    auto showing = open(parts, video.title);
    co_await showing;
    if (!alive || !guard)
        co_return false;
    const std::optional<QList<qint64>> chosen = guard->result();
    // The result is copied out first; deleteLater then lets a signal of parts that is still being
    // delivered finish.
    guard->deleteLater();
    // the row the sheet was opened for, found again by its id
    if (!chosen || row >= m_batch.rows().size() || m_batch.rows()[row].bvid != video.bvid)
        co_return false;
    m_batch.choose(row, *chosen);
    co_return true;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliBatchSheet::show(QPointer<WvnSongListStore> list,
                                                                      MyRoute_c *navigator)
{
    if (!navigator)
        co_return MyListCtrlBehavior_e::None;
    const QPointer<MyRoute_c> nav(navigator);
    // Shared by the page's callback and this coroutine. It stays unset when the page is left
    // without confirming, and an empty text is refused with a toast while the page stays open.
    auto confirmed = std::make_shared<std::optional<QString>>();
    TextInputPageOptions o;
    o.title = QStringLiteral("导入多首Bili歌曲");
    o.tip = QStringLiteral("每行输入一个bv号,或是包含一个bv号.\n一行中如果出现多个bv号将只提取第一个.");
    // as many lines as the user pastes: no line count submits the page
    o.onConfirm = [confirmed](TextInputPageArg_c *arg) {
        const QString text = arg->bindStr() ? arg->bindStr()->value() : QString();
        if (text.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请分行输入bv号"));
            return;
        }
        *confirmed = text;
        arg->close();
    };
    // The page gets a raw pointer only, so this coroutine's frame keeps arg alive until the
    // awaited navigation ends.
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = nav->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
    if (!*confirmed || !list)
        co_return MyListCtrlBehavior_e::None;
    auto showing = showOver(list, **confirmed);
    co_return co_await showing;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliBatchSheet::showOver(QPointer<WvnSongListStore> list, QString text,
                                                                          BiliBatchImport::VideoInfo videoInfo)
{
    auto *sheet = new BiliBatchSheet(std::move(list), std::move(text), std::move(videoInfo), &MySheets::get());
    QPointer<BiliBatchSheet> guard(sheet);
    QObject::connect(sheet, &BiliBatchSheet::closeRequested, sheet, [sheet] { MySheets::get().closeShowing(sheet); });
    // Not awaited, so that the rows fill while the sheet is already showing.
    detach(sheet->start(), "BiliBatchSheet.start");
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("导入多个Bili歌曲"),
        WvnRoute_c::shellPage(QStringLiteral("BiliBatchSheetContent.qml")), std::move(options));
    co_await showing;
    bool imported = false;
    // The sheet may have been deleted while it was showing; then nothing counts as imported.
    if (guard) {
        guard->batch().close(); // any way of closing ends the running pass
        imported = guard->batch().imported();
        guard->deleteLater();
    }
    co_return imported ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}
