/*
 * Lets the user pick one part of a video and hands the pick back to the coroutine that opened the
 * sheet. The two static entries differ in where the parts come from, a lookup that runs while the
 * sheet is already opening or a video passed in, and both end in open(), which waits for the sheet
 * to close. The chosen part is held as a copy whose page number doubles as the "something is
 * chosen" flag. Confirming stores a result before asking for the close; closing in another way
 * leaves it empty, and the caller gets nullopt.
 */
#include "app/songedit/bili_part_choice.h"

#include "app/shell/route_table.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"

#include <QPointer>

BiliPartChoice::BiliPartChoice(QString bvid, std::optional<qint64> page, QObject *parent)
    : QObject(parent)
    , m_bvid(std::move(bvid))
    , m_page(page)
{
    // Pages count as chosen from 1 up, so -1 keeps canConfirm() false until a part is tapped or
    // preselected.
    m_selected.page = -1;
    m_ctl = std::make_unique<BiliPartListStore>(BiliSonglist::roles(), QList<BiliVideoInfoPagesItem_c>{});
    BiliPartListStore *ctl = m_ctl.get();
    BiliSonglist::Hooks hooks;
    hooks.enableCheck = false;
    hooks.onEditOpen = MyListCtrlBtnState_e::Hide;
    // Rows are matched by page number, not by index, so the mark stays on the right part when the
    // list is replaced.
    hooks.selected = [this, ctl](int i) { return i >= 0 && i < ctl->list().size() && ctl->list()[i].page == m_selected.page; };
    hooks.onItemTap = [this](int i) { tapPart(i); };
    hooks.onPositionTap = [this, ctl] {
        if (m_selected.page > 0)
            ctl->scrollToFirstWhen([page = m_selected.page](const BiliVideoInfoPagesItem_c &p, int) { return p.page == page; });
    };
    m_view = std::make_unique<BiliSonglist>(ctl, std::move(hooks));
}

BiliPartChoice::~BiliPartChoice()
{
    m_view.reset(); // the hooks go before their list
    m_ctl.reset();
}

void BiliPartChoice::setLoadInfo(bool on)
{
    if (on == m_loadInfo)
        return;
    m_loadInfo = on;
    emit changed();
}

QCoro::Task<> BiliPartChoice::load()
{
    // open() deletes the picker once its sheet closes, which can happen during either wait below,
    // so members are touched after an await only when this token still holds.
    const auto alive = m_alive.watch();
    m_ctl->setIsAllShimmer(true);
    auto asking = SongEditorPorts::get().videoInfo(m_bvid);
    const auto video = co_await asking;
    if (!alive)
        co_return;
    setVideo(video);
    if (m_selected.page <= 0)
        co_return;
    // The scroll waits 700 ms after the rows arrive. The selection is read again afterwards, so a
    // part tapped in the meantime is the one scrolled to.
    co_await Clock::sleep(std::chrono::milliseconds(scrollDelayMs));
    if (alive && m_selected.page > 0)
        m_ctl->scrollToFirstWhen([page = m_selected.page](const BiliVideoInfoPagesItem_c &p, int) { return p.page == page; });
}

// A failed lookup leaves the list, owner and selection as they were and just ends the
// placeholders. With a handed-in page of 3 and parts 1 to 5, part 3 is selected and can be
// confirmed without a tap; with parts 1 and 2 nothing matches and a tap is needed.
void BiliPartChoice::setVideo(const std::optional<BiliVideoInfoEntity_c> &video)
{
    if (video) {
        m_owner = video->own;
        if (m_page && *m_page > 0)
            for (const BiliVideoInfoPagesItem_c &p : video->pages)
                if (p.page == *m_page) {
                    m_selected = p;
                    break;
                }
        // The selection is set before the rows go in, because the rows' selected hook compares
        // against it.
        m_ctl->update_list(video->pages);
    }
    m_ctl->setIsAllShimmer(false);
    emit changed();
}

void BiliPartChoice::tapPart(int index)
{
    if (index < 0 || index >= m_ctl->list().size())
        return;
    m_selected = m_ctl->list()[index];
    m_ctl->selectedChanged();
    emit changed();
}

bool BiliPartChoice::confirm()
{
    if (!canConfirm())
        return false;
    // The result must be stored before the signal: open() reads it as soon as the sheet has
    // closed.
    m_result = SongEditorPorts::PartPick{m_selected, m_owner, m_loadInfo};
    emit closeRequested();
    return true;
}

void BiliPartChoice::cancel()
{
    emit closeRequested();
}

QCoro::Task<std::optional<SongEditorPorts::PartPick>> BiliPartChoice::show(QString bvid, std::optional<qint64> page)
{
    auto *choice = new BiliPartChoice(std::move(bvid), page, &MySheets::get());
    detach(choice->load(), "BiliPartChoice.load");
    return open(choice);
}

QCoro::Task<std::optional<SongEditorPorts::PartPick>> BiliPartChoice::showOver(BiliVideoInfoEntity_c video,
                                                                               std::optional<qint64> page)
{
    // No load() runs here; the parts are in place before the sheet opens, and the delayed scroll
    // is not part of this path.
    auto *choice = new BiliPartChoice(video.bvid, page, &MySheets::get());
    choice->setVideo(video);
    return open(choice);
}

QCoro::Task<std::optional<SongEditorPorts::PartPick>> BiliPartChoice::open(BiliPartChoice *choice)
{
    // The picker belongs to the sheet manager, not to this coroutine, so it is watched through a
    // QPointer; if it is gone after the wait, the caller gets nullopt.
    QPointer<BiliPartChoice> guard(choice);
    QObject::connect(choice, &BiliPartChoice::closeRequested, choice, [choice] { MySheets::get().closeShowing(choice); });
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("选择bili歌曲"),
        WvnRoute_c::shellPage(QStringLiteral("BiliPartChoiceContent.qml")), std::move(options));
    co_await showing;
    std::optional<SongEditorPorts::PartPick> result;
    if (guard) {
        result = guard->result();
        guard->deleteLater();
    }
    co_return result;
}
