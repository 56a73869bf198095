/*
 * Shows a picker's chosen songs as a removable list and reports each removal back through
 * callbacks. The constructor opens an empty list under placeholders, and a timer later fills it
 * from m_rows. From then on this list is the working copy: removeRow and onRemoveDo both shrink it
 * and pass the whole remainder to m_keep.
 */
#include "app/songedit/chosen_songs_sheet.h"

#include "app/shell/owned_sheet.h"
#include "quillon/manager/sheet.h"
#include "store/playlists/song_list.h"

namespace {

// Wraps each playlist role so that it reads the song inside the choice; names and order stay those
// of a playlist row.
QList<MyListRole_c<ChosenSong_c>> chosenRoles()
{
    QList<MyListRole_c<ChosenSong_c>> out;
    for (const MyListRole_c<SongEntity_c> &r : WvnPlaylistSongs::roles())
        out << MyListRole_c<ChosenSong_c>{r.name, [read = r.read](const ChosenSong_c &c) { return read(c.song); }};
    return out;
}

} // namespace

WvnChosenSongs::WvnChosenSongs(Rows rows, Keep keep, QObject *parent)
    : QObject(parent)
    , m_rows(std::move(rows))
    , m_keep(std::move(keep))
{
    MyListOptions_c o;
    o.isAllShimmer = true;
    m_ctl = std::make_unique<MyListStore<ChosenSong_c>>(chosenRoles(), QList<ChosenSong_c>(), std::move(o));
    m_ctl->setAdapter(this);
    m_ctl->editOpen(false);
    m_load.start(loadDelayMs, [this] {
        // The choice is read only now, so it is the one current when the delay ends.
        m_ctl->update_list(m_rows ? m_rows() : QList<ChosenSong_c>(), false);
        m_ctl->setIsAllShimmer(false);
    });
}

WvnChosenSongs::~WvnChosenSongs() = default;

MyListHooks_c WvnChosenSongs::hooks() const
{
    MyListHooks_c h;
    h.onLongPress = false;
    h.onItemMenu = MyListCtrlBtnState_e::Hide;
    h.onReflush = MyListEventState_e::Disable;
    h.onPositionTap = MyListCtrlBtnState_e::Hide;
    h.onEditOpen = MyListCtrlBtnState_e::Hide;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    h.onRemoveDoItemTip = true;
    h.removeTipTitle = QStringLiteral("取消选择");
    h.enableDrop = false;
    return h;
}

QString WvnChosenSongs::onRemoveDoItemTip(int index)
{
    return index >= 0 && index < m_ctl->count() ? m_ctl->list()[index].song.name : QString();
}

void WvnChosenSongs::handBack()
{
    if (m_keep)
        m_keep(m_ctl->list());
}

void WvnChosenSongs::removeRow(int index)
{
    // Before the load the list is empty, and handing it back would wipe the picker's choice.
    if (m_ctl->isAllShimmer() || index < 0 || index >= m_ctl->count())
        return;
    m_ctl->removeAt({index});
    handBack();
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnChosenSongs::onRemoveDo(QList<int> checks)
{
    // Positions outside the list are dropped: with 4 rows, {-1, 2, 9} leaves {2}. If none is left,
    // the picker is not called.
    QList<int> valid;
    for (int i : std::as_const(checks))
        if (i >= 0 && i < m_ctl->count())
            valid << i;
    if (!valid.isEmpty()) {
        m_ctl->removeAt(valid);
        handBack();
    }
    co_return MyListCtrlBehavior_e::ClearCheckAndUpdate;
}

void WvnChosenSongs::show(Rows rows, Keep keep)
{
    auto *sheet = new WvnChosenSongs(std::move(rows), std::move(keep), &MySheets::get());
    detach(showOwnedSheet(QStringLiteral("已选择的歌曲"), QStringLiteral("ChosenSongsContent.qml"), QStringLiteral("songs"),
                          sheet),
           "WvnChosenSongs.show");
}
