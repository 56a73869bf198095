/*
 * Fills four lists with generated songs to show the list component as rows, as a grid, empty and
 * loading. The first three each get their own adapter, whose hooks() switches on the features and
 * whose other methods answer them on that one store, with short sleeps in place of real requests.
 * The loading list has no adapter and starts as all shimmer.
 */
#include "app/dev/list_demo.h"

#include "quillon/manager/popup.h"

using namespace std::chrono_literals;

namespace {
QList<MyListRole_c<WvnListDemo::Song>> songRoles()
{
    using S = WvnListDemo::Song;
    return {{"songId", [](const S &s) { return QVariant(s.id); }},
        {"name", [](const S &s) { return QVariant(s.name); }},
        {"artist", [](const S &s) { return QVariant(s.artist); }},
        {"album", [](const S &s) { return QVariant(s.album); }}};
}
} // namespace

// One set of hooks for the demo lists, acting on whichever list asks.
class WvnListDemo::Adapter : public MyListAdapter {
public:
    explicit Adapter(MyListStore<Song> *store) : m_store(store) { store->setAdapter(this); }

    MyListHooks_c hooks() const override
    {
        MyListHooks_c h;
        h.selected = true;
        h.onItemTap = true;
        h.onItemMenu = MyListCtrlBtnState_e::Show;
        h.onReflush = MyListEventState_e::Enable;
        h.onLoadMore = true;
        h.onPositionTap = MyListCtrlBtnState_e::Show;
        h.positionBtnTitle = QStringLiteral("定位当前歌曲");
        h.onAddTap = MyListCtrlBtnState_e::Show;
        h.onRemoveDo = MyListCtrlBtnState_e::Show;
        h.onRemoveDoItemTip = true;
        return h;
    }
    // The mark goes by song id, not by row, so it follows the song: when a row is inserted at the
    // top, the song with id 3 moves from index 3 to 4 and stays marked.
    bool selected(int index) override { return m_store && index < m_store->count() && m_store->list()[index].id == m_current; }
    void onItemTap(int index) override
    {
        m_current = m_store->list()[index].id;
        m_store->selectedChanged();
        MyPopup::showSWinToast(m_store->list()[index].name);
    }
    void onPositionTap() override
    {
        m_store->scrollToFirstWhen([this](const Song &s, int) { return s.id == m_current; });
    }
    QCoro::Task<bool> onReflush() override
    {
        // The watch is taken before the sleep because this adapter and its store may be destroyed
        // meanwhile; no member may be touched afterwards unless it still holds.
        const auto alive = m_alive.watch();
        co_await Clock::sleep(800ms);
        // Keeps the length but renumbers from 0: ten rows with two removed come back as ids 0 to
        // 7.
        if (alive)
            m_store->update_list(songs(int(m_store->list().size())));
        co_return true;
    }
    QCoro::Task<MyListLoadResult_e> onLoadMore() override
    {
        const auto alive = m_alive.watch();
        co_await Clock::sleep(500ms);
        co_return alive ? MyListLoadResult_e::NoMore : MyListLoadResult_e::None;
    }
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap() override
    {
        // The row count serves as the new id: over ids 0 to 9 the added song gets id 10 and the
        // name "第 11 首歌".
        if (m_store)
            m_store->records().insertItem(0, songs(1, int(m_store->list().size())).first());
        co_return MyListCtrlBehavior_e::Update;
    }
    QString onRemoveDoItemTip(int index) override { return m_store->list()[index].name; }
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override
    {
        m_store->removeAt(checks);
        co_return MyListCtrlBehavior_e::ExitAndUpdate;
    }

private:
    MyListStore<Song> *m_store;
    int m_current = 3;
    AliveToken m_alive;
};

// Ids count from 0 and names from 1, artists repeat every five songs and albums change every
// twelve: id 12 is "第 13 首歌" by "Aurora" on "专辑 2". An n of 0 gives an empty list.
QList<WvnListDemo::Song> WvnListDemo::songs(int n, int first)
{
    static const QStringList artists = {QStringLiteral("林间"), QStringLiteral("夜航"), QStringLiteral("Aurora"),
        QStringLiteral("北岸乐队"), QStringLiteral("Sol")};
    QList<Song> out;
    out.reserve(n);
    for (int i = first; i < first + n; ++i)
        out << Song{i, QStringLiteral("第 %1 首歌").arg(i + 1), artists[i % artists.size()],
            QStringLiteral("专辑 %1").arg(i / 12 + 1)};
    return out;
}

WvnListDemo::WvnListDemo(QObject *parent) : QObject(parent)
{
    m_rows = std::make_unique<MyListStore<Song>>(songRoles(), songs(m_rowCount));
    MyListOptions_c grid;
    grid.layoutType = MyListLayoutType_e::GridBox;
    m_grid = std::make_unique<MyListStore<Song>>(songRoles(), songs(m_rowCount), grid);
    m_empty = std::make_unique<MyListStore<Song>>(songRoles(), QList<Song>());
    MyListOptions_c loading;
    loading.isAllShimmer = true;
    m_loading = std::make_unique<MyListStore<Song>>(songRoles(), QList<Song>(), loading);
    // Adapters are held by pointer, so their addresses, which the stores were given, stay valid as
    // the vector grows.
    for (MyListStore<Song> *s : {m_rows.get(), m_grid.get(), m_empty.get()})
        m_adapters.push_back(std::make_unique<Adapter>(s));
}

WvnListDemo::~WvnListDemo()
{
    // the lists go before their hooks
    m_rows.reset();
    m_grid.reset();
    m_empty.reset();
    m_loading.reset();
}

MyListBaseStore *WvnListDemo::rows() const { return m_rows.get(); }
MyListBaseStore *WvnListDemo::grid() const { return m_grid.get(); }
MyListBaseStore *WvnListDemo::empty() const { return m_empty.get(); }
MyListBaseStore *WvnListDemo::loading() const { return m_loading.get(); }

void WvnListDemo::setRowCount(int n)
{
    if (n == m_rowCount || n < 0)
        return;
    // This is the count last asked for; adding or removing rows in a list does not change it. Both
    // lists are then refilled from id 0, which discards such edits.
    m_rowCount = n;
    m_rows->update_list(songs(n));
    m_grid->update_list(songs(n));
    emit rowCountChanged();
}
