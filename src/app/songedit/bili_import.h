#pragma once

#include "plugin/bili/bili_entities.h"
#include "quillon/util/async.h"
#include "store/playlists/song_list.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The four imports from the video site; each turns ticked rows into songs by its own rules.
enum class BiliImportKind_e { Star, Up, Collection, Batch };

// What the four share: the song of a row, which rows are skipped, the notice, and the
// import action over the ticked rows (through the one import core).
namespace BiliImport {
// The song of a row. `lookedUp` is the collection import's video (its uploader and
// time go to every row); `page` is the batch import's chosen part.
SongEntity_c rowSong(BiliImportKind_e kind, const BiliVideoInfoEntity_c &row,
                     const BiliVideoInfoEntity_c *lookedUp = nullptr, std::optional<qint64> page = std::nullopt);
bool skips(BiliImportKind_e kind, const BiliVideoInfoEntity_c &row);
QString noticePrefix(BiliImportKind_e kind);
QString noticeSuffix(BiliImportKind_e kind);
// " 导入 ": the ticked rows in ticked order go to the top of the list, repeats and songs
// it holds skipped. True (the imported flag) when at least one row was ticked.
bool importTicked(BiliImportKind_e kind, WvnSongListStore &list, const QList<BiliVideoInfoEntity_c> &rows,
                  const QList<int> &ticked, const BiliVideoInfoEntity_c *lookedUp = nullptr);
} // namespace BiliImport

class BiliPlugin_c;

// The video site's listings that the favourites and uploader imports ask; the root
// installs the client's, and until then each finds nothing. A listing's page callback
// gets everything gathered so far; false stops it.
struct BiliListPorts {
    using Videos = std::optional<QList<BiliVideoInfoEntity_c>>;
    using PageFn = std::function<bool(const QList<BiliVideoInfoEntity_c> &)>;
    std::function<QCoro::Task<std::optional<BiliUserInfo_c>>()> account;
    std::function<QCoro::Task<std::optional<QList<BiliStarFolderEntity_c>>>(QString mid)> starFolders;
    std::function<QCoro::Task<std::optional<BiliStarFolderEntity_c>>(QString mediaId)> starFolder;
    std::function<QCoro::Task<Videos>(BiliStarFolderEntity_c folder, PageFn onPage)> starVideos;
    std::function<QCoro::Task<std::optional<QList<BiliUpFolderEntity_c>>>(qint64 mid)> upFolders;
    std::function<QCoro::Task<std::optional<BiliUpInfoEntity_c>>(qint64 mid)> upInfo;
    std::function<QCoro::Task<Videos>(BiliUpInfoEntity_c up, BiliUpFolderEntity_c folder)> upFolderVideos;
    std::function<QCoro::Task<Videos>(qint64 mid, int maxPages, PageFn onPage)> upCreated;
    static BiliListPorts &get();
    // The client's listings; none: each finds nothing.
    static BiliListPorts of(BiliPlugin_c *client);
};

// One video sheet of the favourites, collection and uploader imports: its rows, the
// ticked list (a tap appends or removes; a load ticks every row), the abortable load's
// count, and its imported flag. Only the newest load of an open sheet writes its rows:
// a load of a closed sheet, or one overtaken by a newer one, is dropped.
class BiliVideoSheet : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>>(BiliVideoSheet &)>;

    explicit BiliVideoSheet(BiliImportKind_e kind, QObject *parent = nullptr);

    BiliImportKind_e kind() const { return m_kind; }

    const QList<BiliVideoInfoEntity_c> &rows() const { return m_rows; }
    const QList<int> &ticked() const { return m_ticked; }
    bool imported() const { return m_imported; }
    bool isClosed() const { return m_closed; }
    bool loading() const { return m_loading; }
    int loadedCount() const { return m_count; }

    // Runs a load; false when its answer was dropped (stale or the sheet closed).
    QCoro::Task<bool> load(Loader loader);
    // The loader's progress: the count gathered; false once " 中止 " was tapped.
    bool progress(int gathered);
    // A listing's page callback for the load now starting (take it before the first
    // await): it counts, and stops the listing once the load is stopped, overtaken or
    // its sheet closed.
    BiliListPorts::PageFn pageFn();
    void abortLoad() { m_aborted = true; }
    // A list shared by the video sheets one after the other: the next sheet opens on
    // it (earlier rows kept under the placeholders, flags cleared).
    void reopen();
    void toggle(int index);
    // " 导入 " into the list; then the sheet closes.
    bool importInto(WvnSongListStore &list, const BiliVideoInfoEntity_c *lookedUp = nullptr);
    // Any way of closing: a running load's answer is dropped.
    void close();

signals:
    void changed();

private:
    BiliImportKind_e m_kind;
    QList<BiliVideoInfoEntity_c> m_rows;
    QList<int> m_ticked;
    Generation m_gen;
    bool m_imported = false;
    bool m_closed = false;
    bool m_loading = false;
    bool m_aborted = false;
    int m_count = 0;
    AliveToken m_alive;
};

// The loading box over a listing ("正在加载...", the count gathered, " 中止 " stopping
// the sheet's load) while it lives; it closes 500 ms after.
class BiliLoadingBox {
public:
    explicit BiliLoadingBox(BiliVideoSheet &sheet);
    ~BiliLoadingBox();
    BiliLoadingBox(const BiliLoadingBox &) = delete;
    BiliLoadingBox &operator=(const BiliLoadingBox &) = delete;

private:
    QMetaObject::Connection m_counting;
};

// The batch import by ids ("导入多个Bili歌曲"): one row per id found, loaded one after
// the other with 100 ms between, paused and continued, each loaded row's chosen parts.
// At most one loading pass runs; closing the sheet ends it.
class BiliBatchImport : public QObject {
    Q_OBJECT
public:
    enum class State_e { Loading, ShouldToStop, Stop };
    static constexpr qint64 pauseMs = 100;
    using VideoInfo = std::function<QCoro::Task<std::optional<BiliVideoInfoEntity_c>>(QString bvid)>;

    explicit BiliBatchImport(VideoInfo videoInfo, QObject *parent = nullptr);

    // The BV ids of the text's lines (split at every CR and every LF), in order.
    static QStringList readIds(const QString &text);
    void setIds(const QStringList &ids);

    const QList<BiliVideoInfoEntity_c> &rows() const { return m_rows; }
    const QList<QList<qint64>> &selections() const { return m_sel; }
    State_e state() const { return m_state; }
    bool loading() const { return m_loading; }
    int currentIndex() const { return m_current; }
    bool imported() const { return m_imported; }
    QString pauseText() const { return m_state == State_e::Loading ? QStringLiteral(" 暂停 ") : QStringLiteral(" 继续 "); }
    // "[1, 3]"
    static QString selectionText(const QList<qint64> &pages);

    // One loading pass over the rows not loaded yet.
    QCoro::Task<> loadPass();
    // The pause-and-resume button.
    void pauseTap();
    // A row's parts chosen in the part sheet (pages in tick order; none: the first part).
    void choose(int row, QList<qint64> pages);
    // " 导入 ": the chosen parts of the loaded rows, in row order.
    bool importInto(WvnSongListStore &list);
    // Any way of closing the sheet ends the running pass.
    void close();

signals:
    void changed();
    void scrollTo(int row);

private:
    void setState(State_e s);

    VideoInfo m_videoInfo;
    QList<BiliVideoInfoEntity_c> m_rows;
    QList<QList<qint64>> m_sel;
    State_e m_state = State_e::Loading;
    bool m_loading = true;
    bool m_passRunning = false;
    bool m_closed = false;
    bool m_imported = false;
    int m_current = -1;
    AliveToken m_alive;
};
