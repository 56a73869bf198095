/*
 * Orders song lists by working out positions first and touching the songs only afterwards.
 * sortedOrder reads one key per song, orderByKeys sorts positions by those keys, and applyOrder or
 * inOrder puts the songs in those places; sortSongs chains these steps, except for Rand, which it
 * shuffles directly. From 4096 songs on, the building of text keys, the sorting and the copying
 * run in blocks through QtConcurrent, and each step waits for its blocks before the next begins.
 * The conversions between the enums and their codes stand apart from the sorting.
 */
#include "entity/song_sort.h"

#include "entity/webdav_entity.h"
#include "quillon/util/files.h"
#include "quillon/util/global_util.h"
#include "quillon/util/random.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// The shared random source as a standard bit generator, for std::shuffle.
struct SharedRandomBits {
    using result_type = quint64;
    static constexpr result_type min() { return 0; }
    // One below the bound that operator() passes to nextInt64, so the two must change together:
    // std::shuffle relies on each result lying within min() and max().
    static constexpr result_type max() { return quint64(std::numeric_limits<qint64>::max()) - 1; }
    result_type operator()() { return quint64(MyRandom::get().nextInt64(std::numeric_limits<qint64>::max())); }
};

std::optional<qint64> numberOf(const SongEntity_c &s, WvnLocalFileSortType_e type)
{
    switch (type) {
    case WvnLocalFileSortType_e::CreatedTime: return s.info.created_time;
    case WvnLocalFileSortType_e::ChangedTime: return s.info.lasted_time;
    case WvnLocalFileSortType_e::AppendTime: return s.info.append_time;
    case WvnLocalFileSortType_e::Size:
        // Only the first audio source counts. A song without one gets no number rather than 0, so
        // compareNumbers can tell it from an empty file.
        if (s.audio.isEmpty())
            return std::nullopt;
        return s.audio.first().info->size;
    default: return std::nullopt;
    }
}

QString textOf(const SongEntity_c &s, WvnLocalFileSortType_e type)
{
    switch (type) {
    case WvnLocalFileSortType_e::Artist: return s.artist;
    case WvnLocalFileSortType_e::FileName: return WvnSongSort::fileNameOf(s).value_or(s.name);
    default: return s.name;
    }
}

// Absent before present; then by value.
int compareNumbers(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    // Gives -1, 0 or 1 by comparing, not by subtracting, which could overflow for far-apart
    // values. An absent number against 5 gives -1, so such songs lead in Asc and trail in Desc.
    if (!a && !b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// Below this many songs the order is found on the calling thread alone.
constexpr qsizetype kOrderSideBySide = 4096;

// Where the blocks of a list of `count` begin, handled side by side, and `count` last.
std::vector<qsizetype> blockBounds(qsizetype count)
{
    // One block for a short list, otherwise one per pool thread, with at most 8. An empty list
    // still gets one block, with the bounds 0 and 0, so callers need no special case.
    const qsizetype blocks = count < kOrderSideBySide ? 1 : qBound(1, QThreadPool::globalInstance()->maxThreadCount(), 8);
    std::vector<qsizetype> bounds;
    // Multiplying before dividing spreads the remainder and makes the last bound exactly `count`:
    // 4099 songs in 4 blocks give 0, 1024, 2049, 3074, 4099.
    for (qsizetype b = 0; b <= blocks; ++b)
        bounds.push_back(count * b / blocks);
    return bounds;
}

// Runs work(begin, end) over the blocks of `bounds`, side by side.
template<class Work>
void inBlocks(const std::vector<qsizetype> &bounds, Work work)
{
    // Two bounds mean a single block, which runs on the calling thread without the pool.
    if (bounds.size() <= 2) {
        work(bounds.front(), bounds.back());
        return;
    }
    std::vector<size_t> blocks(bounds.size() - 1);
    std::iota(blocks.begin(), blocks.end(), size_t(0));
    // The call returns only when all blocks are done, so capturing `work` and `bounds` by
    // reference holds. `work` runs on several threads at once and must write only within its own
    // range.
    QtConcurrent::blockingMap(blocks, [&](size_t b) { work(bounds[b], bounds[b + 1]); });
}

// Returns positions into `keys`, not sorted keys: the first element is the position of the song
// that comes first. `keys` must hold `count` elements.
template<class Key, class Compare>
std::vector<qsizetype> orderByKeys(qsizetype count, const std::vector<Key> &keys, Compare compare, bool descending)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // the comparison only reads precomputed keys, so it is the same answer every time
    const auto before = [&](qsizetype a, qsizetype b) {
        const int c = compare(keys[size_t(a)], keys[size_t(b)]);
        // Desc flips the comparison instead of reversing the finished order, so equal keys keep
        // their list order. Keys 2, 1, 2 give 0, 2, 1 in Desc; reversing the Asc order 1, 0, 2
        // would give 2, 0, 1 and swap the equal songs.
        return descending ? c > 0 : c < 0;
    };
    // a large list: its blocks are ordered side by side and merged, the left one's ties
    // first, which is the order one stable sort of the whole gives
    const std::vector<qsizetype> bounds = blockBounds(count);
    const qsizetype blocks = qsizetype(bounds.size()) - 1;
    const auto at = [&order](qsizetype i) { return order.begin() + i; };
    inBlocks(bounds, [&](qsizetype begin, qsizetype end) { std::stable_sort(at(begin), at(end), before); });
    // Each pass joins neighbouring sorted runs of `width` blocks and must finish before the next
    // one starts. With 5 blocks, the first pass joins 0 with 1 and 2 with 3, the second joins 0-1
    // with 2-3, and the third adds block 4, which had no right neighbour until then.
    for (qsizetype width = 1; width < blocks; width *= 2) {
        std::vector<qsizetype> lefts;
        for (qsizetype b = 0; b + width < blocks; b += 2 * width)
            lefts.push_back(b);
        QtConcurrent::blockingMap(lefts, [&](qsizetype b) {
            // The merges of one pass cover separate ranges of `order`, so they can run together.
            // qMin cuts off the last right-hand run when it is shorter than `width` blocks.
            std::inplace_merge(at(bounds[size_t(b)]), at(bounds[size_t(b + width)]),
                               at(bounds[size_t(qMin(b + 2 * width, blocks))]), before);
        });
    }
    return order;
}

} // namespace

int WvnSongSort::toCode(MySortOrder_e order)
{
    return order == MySortOrder_e::Desc ? 1 : 2;
}

// Codes other than 1 and 2 give none, which leaves the choice of a default to the caller.
std::optional<MySortOrder_e> WvnSongSort::orderOf(qint64 code)
{
    if (code == 1)
        return MySortOrder_e::Desc;
    if (code == 2)
        return MySortOrder_e::Asc;
    return std::nullopt;
}

int WvnSongSort::toCode(WvnLocalFileSortType_e type)
{
    // The codes do not follow the order of the enumerators: Artist is declared second but has code
    // 7. Casting the enum to int would therefore give other codes.
    switch (type) {
    case WvnLocalFileSortType_e::Name: return 1;
    case WvnLocalFileSortType_e::ChangedTime: return 2;
    case WvnLocalFileSortType_e::Size: return 3;
    case WvnLocalFileSortType_e::CreatedTime: return 4;
    case WvnLocalFileSortType_e::AppendTime: return 5;
    case WvnLocalFileSortType_e::Rand: return 6;
    case WvnLocalFileSortType_e::Artist: return 7;
    case WvnLocalFileSortType_e::FileName: return 8;
    }
    return 1;
}

std::optional<WvnLocalFileSortType_e> WvnSongSort::typeOf(qint64 code)
{
    // Searches with toCode, so the numbers are written down only once. A new sort type must be
    // added here as well, or its code would not be read back.
    static const WvnLocalFileSortType_e all[] = {
        WvnLocalFileSortType_e::Name,        WvnLocalFileSortType_e::ChangedTime, WvnLocalFileSortType_e::Size,
        WvnLocalFileSortType_e::CreatedTime, WvnLocalFileSortType_e::AppendTime,  WvnLocalFileSortType_e::Rand,
        WvnLocalFileSortType_e::Artist,      WvnLocalFileSortType_e::FileName};
    for (const auto t : all)
        if (toCode(t) == code)
            return t;
    return std::nullopt;
}

QString WvnSongSort::logName(MySortOrder_e order)
{
    return order == MySortOrder_e::Desc ? QStringLiteral("MySortOrder_e.Desc") : QStringLiteral("MySortOrder_e.Asc");
}

QString WvnSongSort::logName(WvnLocalFileSortType_e type)
{
    // Indexed by the enumerator's value, so the names must stay in the order in which the enum
    // declares them, which differs from the order of the codes.
    static const char *const names[] = {"Name", "Artist", "CreatedTime", "ChangedTime",
                                        "AppendTime", "Size", "FileName", "Rand"};
    return QStringLiteral("WvnLocalFileSortType_e.") + QLatin1String(names[int(type)]);
}

std::optional<QString> WvnSongSort::fileNameOf(const SongEntity_c &song)
{
    if (song.audio.isEmpty())
        return std::nullopt;
    const SongAudioSrc_c &source = song.audio.first();
    switch (source.info->type) {
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::Asset: return MyFiles::getFileName(source.src);
    // For this kind the name comes from the source's info, not from its `src` text.
    case MySrcType_e::BaiduPan: return source.info->appInfo1;
    // Here `src` is a whole locator in text form, so it is parsed first and the file name is taken
    // from its path.
    case MySrcType_e::Webdav: return MyFiles::getFileName(WebdavSrc_c::fromString(source.src).info->path);
    default: return std::nullopt;
    }
}

void WvnSongSort::applyOrder(QList<SongEntity_c> &list, const std::vector<qsizetype> &order)
{
    // Moving in place needs a list nobody else shares and an order with one entry per song;
    // otherwise the list is rebuilt by copying and takes the length of `order`. In either case
    // `order` must name each position once.
    if (list.isDetached() && qsizetype(order.size()) == list.size()) {
        // cycle by cycle in place: a move assignment swaps, where each song moved into a
        // new list would allocate
        std::vector<bool> placed(order.size(), false);
        for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
            // A song already in its place, or moved as part of an earlier cycle, needs no move.
            if (placed[size_t(start)] || order[size_t(start)] == start)
                continue;
            // Holding the first song frees its slot, and each slot then takes the song that
            // belongs there. For A, B, C and the order 2, 0, 1, A is held, C goes to slot 0, B to
            // slot 2, and A closes the cycle in slot 1, giving C, A, B.
            SongEntity_c held = std::move(list[start]);
            qsizetype at = start;
            while (true) {
                placed[size_t(at)] = true;
                const qsizetype from = order[size_t(at)];
                if (from == start) {
                    list[at] = std::move(held);
                    break;
                }
                list[at] = std::move(list[from]);
                at = from;
            }
        }
        return;
    }
    // a list a view still holds: one copy in the new order, not a detached copy moved
    // out of and thrown away (which left both in the allocator)
    list = inOrder(std::as_const(list), order);
}

QList<SongEntity_c> WvnSongSort::inOrder(const QList<SongEntity_c> &list, const std::vector<qsizetype> &order)
{
    QList<SongEntity_c> sorted(qsizetype(order.size()));
    // The pointer is taken once, before the blocks start, so the threads write through it and do
    // not each go through the list's own check for sharing.
    SongEntity_c *out = sorted.data();
    inBlocks(blockBounds(sorted.size()), [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            out[i] = list[order[size_t(i)]];
    });
    return sorted;
}

std::vector<qsizetype> WvnSongSort::sortedOrder(const QList<SongEntity_c> &list, WvnLocalFileSortType_e type,
                                                MySortOrder_e order)
{
    const bool descending = order == MySortOrder_e::Desc;
    switch (type) {
    case WvnLocalFileSortType_e::Rand: return {};
    case WvnLocalFileSortType_e::CreatedTime:
    case WvnLocalFileSortType_e::ChangedTime:
    case WvnLocalFileSortType_e::AppendTime:
    case WvnLocalFileSortType_e::Size: {
        // Reading a number is cheap, so these keys are built on the calling thread even for a
        // large list.
        std::vector<std::optional<qint64>> keys(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            keys[size_t(i)] = numberOf(list[i], type);
        return orderByKeys(list.size(), keys, compareNumbers, descending);
    }
    case WvnLocalFileSortType_e::Name:
    case WvnLocalFileSortType_e::Artist:
    case WvnLocalFileSortType_e::FileName: {
        // Sized in advance, so each block fills its own elements and the vector never reallocates
        // while other threads write to it.
        std::vector<MyNaturalKey> keys(size_t(list.size()));
        inBlocks(blockBounds(list.size()), [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                keys[size_t(i)] = MyGlobalUtil_c::naturalKey(textOf(list[i], type));
        });
        return orderByKeys(list.size(), keys, &MyGlobalUtil_c::compareNaturalKeys, descending);
    }
    }
    return {};
}

void WvnSongSort::prepareTextKeys()
{
    MyGlobalUtil_c::naturalKey(QStringLiteral("中"));
}

void WvnSongSort::sortSongs(QList<SongEntity_c> &list, WvnLocalFileSortType_e type, MySortOrder_e order)
{
    if (list.size() < 2)
        return;
    // Rand has to be handled before the last step: sortedOrder answers it with an empty order, and
    // applyOrder would then leave an empty list.
    if (type == WvnLocalFileSortType_e::Rand) {
        // a comparison that answers at random is no order; a uniform shuffle is what it meant
        std::vector<SongEntity_c> items;
        // Songs are moved out only when this list is their sole holder; otherwise they are copied
        // through const iterators, which leaves the other holders' songs intact and does not
        // detach the list.
        if (list.isDetached())
            items.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
        else
            items.assign(list.cbegin(), list.cend());
        std::shuffle(items.begin(), items.end(), SharedRandomBits{});
        list = QList<SongEntity_c>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        return;
    }
    applyOrder(list, sortedOrder(list, type, order));
}
