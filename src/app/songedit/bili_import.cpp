/*
 * Turns videos looked up on Bilibili into songs and puts them into a playlist. BiliListPorts
 * offers the client's lookups as replaceable functions, BiliVideoSheet holds one loaded list with
 * its ticks, and BiliBatchImport looks up one id after the other. Both ways of importing end in
 * BiliImport::rowSong and SongImport::intoList. The object may be gone after any wait, so the
 * loading coroutines test their alive token before they touch a member, and a lookup that ends
 * after the close is dropped.
 */
#include "app/songedit/bili_import.h"

#include "app/songedit/song_import.h"
#include "manager/bili_ids.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"

#include <QPointer>
#include <QRegularExpression>

namespace BiliImport {

namespace {
// This and partOf return pointers into row.pages, valid only while the row lives and its pages
// stay unchanged.
const BiliVideoInfoPagesItem_c *firstPart(const BiliVideoInfoEntity_c &row)
{
    return row.pages.isEmpty() ? nullptr : &row.pages.first();
}

const BiliVideoInfoPagesItem_c *partOf(const BiliVideoInfoEntity_c &row, qint64 page)
{
    for (const auto &p : row.pages)
        if (p.page == page)
            return &p;
    return nullptr;
}
} // namespace

// Starts from the row's own values and lets the kind replace some of them; `page` counts for Batch
// only. The song's audio is found again by bvid plus page number, the latter kept as text in
// addInfos: a batch row with page 2 chosen gets that part's name and "2".
SongEntity_c rowSong(BiliImportKind_e kind, const BiliVideoInfoEntity_c &row, const BiliVideoInfoEntity_c *lookedUp,
                     std::optional<qint64> page)
{
    const BiliVideoInfoPagesItem_c *first = firstPart(row);
    QString name = row.title;
    MySrcImage_c pic = row.pic;
    qint64 duration = row.duration;
    qint64 created = row.created_time;
    QString artist = row.own;
    // A row without parts gets page 1.
    qint64 pageNo = first ? first->page : 1;
    switch (kind) {
    case BiliImportKind_e::Star:
        if (first) {
            name = first->part;
            pic = first->pic;
            duration = first->duration;
        }
        break;
    case BiliImportKind_e::Up:
        break;
    case BiliImportKind_e::Collection:
        // The artist and the time are those of the looked-up video, not of the row; without one
        // they are empty and 0.
        artist = lookedUp ? lookedUp->own : QString();
        created = lookedUp ? lookedUp->created_time : 0;
        break;
    case BiliImportKind_e::Batch: {
        // No page given means the first part. A page the row does not have finds no part, and the
        // song keeps the video's title and duration with the first part's number.
        const BiliVideoInfoPagesItem_c *part = page ? partOf(row, *page) : first;
        if (part) {
            name = part->part;
            duration = part->duration;
            pageNo = part->page;
            // With a single part, or a part without a picture, the video's own picture stays.
            if (row.pages.size() > 1 && !part->pic.src.isEmpty())
                pic = part->pic;
        }
        break;
    }
    }
    SongInfoEntity_c info;
    info.name = name;
    info.artist = artist;
    info.listen_num = 0;
    info.duration = duration;
    info.created_time = created;
    SongAudioSrcInfo_c audio(MySrcType_e::Bili, -1, duration, MyAudioQuality_e::Undefined);
    audio.addInfos = {QString::number(pageNo)};
    SongEntity_c song(-1, name, artist, info, pic.toMySrc());
    song.audio = {SongAudioSrc_c(row.bvid, audio)};
    return song;
}

bool skips(BiliImportKind_e kind, const BiliVideoInfoEntity_c &row)
{
    return kind == BiliImportKind_e::Star && row.attr == 9;
}

QString noticePrefix(BiliImportKind_e kind)
{
    return kind == BiliImportKind_e::Star ? QStringLiteral("『忽略失效|去重』成功添加") : QStringLiteral("『去重』成功添加");
}

QString noticeSuffix(BiliImportKind_e kind)
{
    return kind == BiliImportKind_e::Collection ? QStringLiteral("首") : QStringLiteral("首歌曲");
}

// True means that the import ran, not that songs were added: when each ticked row is skipped,
// intoList gets an empty list and the result is still true. Indexes outside the rows are passed
// over.
bool importTicked(BiliImportKind_e kind, WvnSongListStore &list, const QList<BiliVideoInfoEntity_c> &rows,
                  const QList<int> &ticked, const BiliVideoInfoEntity_c *lookedUp)
{
    if (rows.isEmpty() || ticked.isEmpty())
        return false;
    QList<SongEntity_c> songs;
    for (int i : ticked)
        if (i >= 0 && i < rows.size() && !skips(kind, rows[i]))
            songs << rowSong(kind, rows[i], lookedUp);
    SongImport::intoList(list, songs, noticePrefix(kind), noticeSuffix(kind));
    return true;
}

} // namespace BiliImport

// Starts without a client, so the lookups give no value until other functions are assigned through
// the returned reference.
BiliListPorts &BiliListPorts::get()
{
    static BiliListPorts ports = of(nullptr);
    return ports;
}

// The functions hold the client as a raw pointer, so it has to outlive the ports and every copy of
// them.
BiliListPorts BiliListPorts::of(BiliPlugin_c *client)
{
    BiliListPorts p;
    // Even without a client each function can be called and ends with no value; calling an empty
    // std::function would throw instead.
    if (!client) {
        p.account = []() -> QCoro::Task<std::optional<BiliUserInfo_c>> { co_return std::nullopt; };
        p.starFolders = [](QString) -> QCoro::Task<std::optional<QList<BiliStarFolderEntity_c>>> { co_return std::nullopt; };
        p.starFolder = [](QString) -> QCoro::Task<std::optional<BiliStarFolderEntity_c>> { co_return std::nullopt; };
        p.starVideos = [](BiliStarFolderEntity_c, PageFn) -> QCoro::Task<Videos> { co_return std::nullopt; };
        p.upFolders = [](qint64) -> QCoro::Task<std::optional<QList<BiliUpFolderEntity_c>>> { co_return std::nullopt; };
        p.upInfo = [](qint64) -> QCoro::Task<std::optional<BiliUpInfoEntity_c>> { co_return std::nullopt; };
        p.upFolderVideos = [](BiliUpInfoEntity_c, BiliUpFolderEntity_c) -> QCoro::Task<Videos> { co_return std::nullopt; };
        p.upCreated = [](qint64, int, PageFn) -> QCoro::Task<Videos> { co_return std::nullopt; };
        return p;
    }
    p.account = [client] { return client->getUserInfo(); };
    p.starFolders = [client](QString mid) { return client->getBiliUserStarListInfo(std::move(mid)); };
    p.starFolder = [client](QString id) { return client->getBiliStarListInfo(std::move(id)); };
    p.starVideos = [client](BiliStarFolderEntity_c folder, PageFn onPage) {
        return client->getBiliStarlistVideo(std::move(folder), std::move(onPage));
    };
    p.upFolders = [client](qint64 mid) { return client->getBiliUpFolderlist(mid); };
    p.upInfo = [client](qint64 mid) { return client->getBiliUpInfo(mid); };
    p.upFolderVideos = [client](BiliUpInfoEntity_c up, BiliUpFolderEntity_c folder) {
        // Each type other than Series takes the season call.
        return folder.type == BiliUpFolderType_e::Series
            ? client->getBiliUpFolderSeriesVodeoContent(std::move(up), folder.id)
            : client->getBiliUpFolderSeasonVideoContent(std::move(up), folder.id);
    };
    p.upCreated = [client](qint64 mid, int maxPages, PageFn onPage) {
        return client->getBiliUpCreatedVideos(mid, maxPages, std::move(onPage));
    };
    return p;
}

// ---------------------------------------------------------------- one video sheet

BiliVideoSheet::BiliVideoSheet(BiliImportKind_e kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
}

QCoro::Task<bool> BiliVideoSheet::load(Loader loader)
{
    // A new ticket makes a load still running outdated. It is drawn before the loader runs,
    // because pageFn binds its callback to the ticket current at that moment.
    const Generation::Ticket ticket = m_gen.next();
    const auto alive = m_alive.watch();
    m_ticked.clear();
    m_aborted = false;
    m_count = 0;
    m_loading = true;
    emit changed();
    // The loader is a parameter by value and so lives in this coroutine's frame. That matters for
    // a lambda that is itself a coroutine: it reads its captures from the lambda object as long as
    // it runs.
    auto loading = loader(*this);
    const auto rows = co_await loading;
    // An outdated load leaves rows, ticks and m_loading alone, as they belong to the newer load by
    // now.
    if (!alive || m_closed || !m_gen.isCurrent(ticket))
        co_return false;
    m_rows = rows.value_or(QList<BiliVideoInfoEntity_c>{});
    // Cleared a second time because toggle may have ticked an old row during the wait; with two
    // new rows and a tick on 0 the list would become {0, 0, 1}.
    m_ticked.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_ticked << i;
    m_loading = false;
    emit changed();
    co_return true;
}

// To be called from inside the loader, when the ticket of its own load is current. The callback
// answers false when paging should end: the sheet is gone or closed, the load was overtaken or
// aborted.
BiliListPorts::PageFn BiliVideoSheet::pageFn()
{
    QPointer<BiliVideoSheet> self(this);
    const Generation::Ticket ticket = m_gen.current();
    return [self, ticket](const QList<BiliVideoInfoEntity_c> &gathered) {
        return self && self->m_gen.isCurrent(ticket) && self->progress(int(gathered.size()));
    };
}

// Keeps the rows but not the ticks. A load begun before the close stays outdated, since its ticket
// does not become current again.
void BiliVideoSheet::reopen()
{
    m_closed = false;
    m_imported = false;
    m_aborted = false;
    m_ticked.clear();
    emit changed();
}

bool BiliVideoSheet::progress(int gathered)
{
    m_count = gathered;
    emit changed();
    // An abort only ends the paging: load does not look at m_aborted, so what the loader returns
    // after it is still listed.
    return !m_aborted && !m_closed;
}

void BiliVideoSheet::toggle(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The order of ticking is the order of import: {0, 1, 2} with row 0 tapped twice becomes {1,
    // 2, 0}.
    if (!m_ticked.removeOne(index))
        m_ticked << index;
    emit changed();
}

// Closes the sheet even when nothing was ticked; m_imported keeps the outcome for whoever waited
// for the close.
bool BiliVideoSheet::importInto(WvnSongListStore &list, const BiliVideoInfoEntity_c *lookedUp)
{
    m_imported = BiliImport::importTicked(m_kind, list, m_rows, m_ticked, lookedUp);
    close();
    return m_imported;
}

void BiliVideoSheet::close()
{
    m_closed = true;
    // m_closed alone would not do, because reopen clears it and a load from before the close could
    // then still fill the list.
    m_gen.invalidate();
    emit changed();
}

// The loading box shows as long as this object lives, so its scope should span the load.
BiliLoadingBox::BiliLoadingBox(BiliVideoSheet &sheet)
{
    QPointer<BiliVideoSheet> self(&sheet);
    MyLoadingAction_c stop;
    stop.stopText = QStringLiteral(" 中止 ");
    stop.onStop = [self] {
        if (self)
            self->abortLoad();
    };
    MyPopup::showEasyLoading(QStringLiteral("正在加载..."), false, stop);
    MyPopup::setLoadingDetail(QStringLiteral("『0』"));
    m_counting = QObject::connect(&sheet, &BiliVideoSheet::changed, &sheet, [self] {
        if (self)
            MyPopup::setLoadingDetail(QStringLiteral("『%1』").arg(self->loadedCount()));
    });
}

BiliLoadingBox::~BiliLoadingBox()
{
    // Cut before closing, so that a later change of the sheet does not write its count into a
    // popup that is no longer this one's. It does no harm when the sheet is already gone.
    QObject::disconnect(m_counting);
    MyPopup::closeEasy(MyPopup::loadingCloseDelayMs);
}

// ---------------------------------------------------------------- the batch import

BiliBatchImport::BiliBatchImport(VideoInfo videoInfo, QObject *parent)
    : QObject(parent)
    , m_videoInfo(std::move(videoInfo))
{
}

QStringList BiliBatchImport::readIds(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r|\\n"));
    QStringList out;
    for (const QString &line : text.split(lineBreak)) {
        // A BV id wins over an av number in the same line. Lines with neither are left out and
        // repeated ids are kept, so the rows need not match the lines.
        auto id = BiliIds::filterBvid(line);
        if (!id)
            id = BiliIds::biliAvidToBvid(line);
        if (id)
            out << *id;
    }
    return out;
}

void BiliBatchImport::setIds(const QStringList &ids)
{
    m_rows.clear();
    for (const QString &id : ids) {
        BiliVideoInfoEntity_c row(id, MySrcImage_c());
        m_rows << row;
    }
    // m_sel[i] belongs to m_rows[i], so both lists keep the same length. An empty choice marks a
    // row as not loaded, which is what loadPass goes by.
    m_sel = QList<QList<qint64>>(m_rows.size());
    if (m_rows.isEmpty()) {
        m_loading = false;
        setState(State_e::Stop);
    }
    emit changed();
}

void BiliBatchImport::setState(State_e s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit changed();
}

QString BiliBatchImport::selectionText(const QList<qint64> &pages)
{
    QStringList parts;
    for (qint64 p : pages)
        parts << QString::number(p);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// At most one pass runs at a time, and it asks for the rows without a choice only. If the second
// of three ids failed, the next pass looks up just that one.
QCoro::Task<> BiliBatchImport::loadPass()
{
    if (m_passRunning || m_closed)
        co_return;
    m_passRunning = true;
    m_loading = true;
    setState(State_e::Loading);
    const auto alive = m_alive.watch();
    for (int i = 0; i < m_rows.size(); ++i) {
        // A pause takes effect between two rows: the lookup under way is still awaited and its
        // video kept. A close, in contrast, drops it.
        if (m_state == State_e::ShouldToStop || m_closed)
            break;
        if (!m_sel[i].isEmpty())
            continue;
        m_current = i;
        emit scrollTo(i);
        emit changed();
        auto asking = m_videoInfo(m_rows[i].bvid);
        const auto video = co_await asking;
        if (!alive)
            co_return;
        if (m_closed)
            break;
        if (video) {
            m_rows[i] = *video;
            // Choosing the first part also marks the row as loaded; a video without parts stays
            // unmarked and is asked for again by the next pass.
            if (!video->pages.isEmpty())
                m_sel[i] = {video->pages.first().page};
        }
        emit changed();
        co_await Clock::sleep(std::chrono::milliseconds(pauseMs));
        if (!alive)
            co_return;
    }
    m_passRunning = false;
    m_loading = false;
    // Set directly and not through setState, so that one signal goes out after all three fields
    // agree.
    m_state = State_e::Stop;
    emit changed();
}

void BiliBatchImport::pauseTap()
{
    if (m_closed)
        return;
    // The pass ends itself at its next row; until then m_passRunning stays true.
    if (m_state == State_e::Loading) {
        setState(State_e::ShouldToStop);
        return;
    }
    // " 继续 " while the stopping pass has not ended yet: it goes on instead of a second one
    if (m_passRunning) {
        setState(State_e::Loading);
        return;
    }
    detach(loadPass(), "BiliBatchImport.pass");
}

void BiliBatchImport::choose(int row, QList<qint64> pages)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].pages.isEmpty())
        return;
    // An empty choice would mark the row as not loaded, and the next pass would look it up again;
    // so it becomes the first part.
    if (pages.isEmpty())
        pages = {m_rows[row].pages.first().page};
    m_sel[row] = std::move(pages);
    emit changed();
}

// Makes one song per chosen page, row by row and in ticking order: the choices {1}, {} and {3, 2}
// give three songs. Rows not loaded add none, yet the import counts as done as long as there are
// rows.
bool BiliBatchImport::importInto(WvnSongListStore &list)
{
    if (m_rows.isEmpty()) {
        m_imported = false;
        close();
        return false;
    }
    QList<SongEntity_c> songs;
    for (int i = 0; i < m_rows.size(); ++i)
        for (qint64 page : std::as_const(m_sel[i]))
            songs << BiliImport::rowSong(BiliImportKind_e::Batch, m_rows[i], nullptr, page);
    SongImport::intoList(list, songs, BiliImport::noticePrefix(BiliImportKind_e::Batch),
                         BiliImport::noticeSuffix(BiliImportKind_e::Batch));
    m_imported = true;
    close();
    return true;
}

void BiliBatchImport::close()
{
    m_closed = true;
    // Changed without setState to send one signal only. A waiting pass sees m_closed after its
    // lookup and stops there.
    if (m_state == State_e::Loading)
        m_state = State_e::ShouldToStop;
    emit changed();
}
