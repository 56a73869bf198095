// test-label: library
#include "support/test_support.h"

#include "entity/song_sort.h"
#include "quillon/util/random.h"

#include <algorithm>

namespace {

// Without an audio argument the list stays empty, which gives the tests a song that has neither a
// size nor a file name to sort by.
SongEntity_c sortSong(qint64 sid, const QString &name, const QString &artist = {},
                  std::optional<SongAudioSrc_c> audio = std::nullopt)
{
    SongEntity_c s(sid, name, artist);
    if (audio)
        s.audio = {*audio};
    return s;
}

SongAudioSrc_c local(const QString &path, qint64 size = -1)
{
    return SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local, size));
}

// Orders are compared by id. The tests number their songs in list order, so songs with equal keys
// still show whether they changed places.
QList<qint64> sids(const QList<SongEntity_c> &songs)
{
    QList<qint64> out;
    for (const auto &s : songs)
        out << s.sid;
    return out;
}

} // namespace

// The body of the last slot stands after WVN_TEST_MAIN and the moc include. That works because
// both need just the declaration here.
class SongSortTest : public QObject {
    Q_OBJECT
private slots:
    void byName_data();
    void byName();
    void descIsTheReverse();
    void numbersWithAbsentValues();
    void byFileName();
    void randomIsAShuffle();
    void codes();
    void largeListsKeepTheStableOrder();
};

void SongSortTest::byName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // Digits compare by value, so 2 comes before 10. Chinese names sort by their pinyin among the
    // Latin ones: 阿杜 (a) before Beyond, 蔡依林 (cai) right after it, 周杰伦 (zhou) at the end. Case is
    // ignored, or "Song 10" would come before "song 2".
    QTest::newRow("digits as numbers, pinyin between letters")
        << QStringList{"周杰伦", "Song 10", "阿杜", "10 Song", "Beyond", "蔡依林", "song 2", "2 Song"}
        << QStringList{"2 Song", "10 Song", "阿杜", "Beyond", "蔡依林", "song 2", "Song 10", "周杰伦"};
    QTest::newRow("case alone ties, kept in place") << QStringList{"ABC", "abc", "Abc"}
                                                    << QStringList{"ABC", "abc", "Abc"};
    QTest::newRow("empty first") << QStringList{"b", "", "a"} << QStringList{"", "a", "b"};
    QTest::newRow("one") << QStringList{"x"} << QStringList{"x"};
}

void SongSortTest::byName()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QList<SongEntity_c> list;
    // The text serves as name and artist alike, so one row checks both sort types against the same
    // expected order.
    for (const auto &n : names)
        list << sortSong(list.size(), n, n);
    for (const auto type : {WvnLocalFileSortType_e::Name, WvnLocalFileSortType_e::Artist}) {
        QList<SongEntity_c> copy = list;
        WvnSongSort::sortSongs(copy, type, MySortOrder_e::Asc);
        QStringList got;
        for (const auto &s : copy)
            got << s.name;
        QCOMPARE(got, sorted);
    }
}

// An exact mirror image can be expected only because the six names all differ; songs with equal
// keys keep their list order in both directions.
void SongSortTest::descIsTheReverse()
{
    QList<SongEntity_c> list;
    const QStringList names{"七里香", "晴天", "稻香", "Track 3", "track 20", "爱在西元前"};
    for (const auto &n : names)
        list << sortSong(list.size(), n);
    QList<SongEntity_c> asc = list, desc = list;
    WvnSongSort::sortSongs(asc, WvnLocalFileSortType_e::Name, MySortOrder_e::Asc);
    WvnSongSort::sortSongs(desc, WvnLocalFileSortType_e::Name, MySortOrder_e::Desc);
    QList<qint64> reversed = sids(asc);
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(sids(desc), reversed);
    QCOMPARE(asc.first().name, QStringLiteral("爱在西元前"));
}

void SongSortTest::numbersWithAbsentValues()
{
    // Song 2 has no source and therefore no size. It sorts below any real size: first in ascending
    // order (none, 100, 300) and last in descending order.
    QList<SongEntity_c> list{sortSong(1, "a", {}, local("/a", 300)), sortSong(2, "none"), sortSong(3, "b", {}, local("/b", 100))};
    QList<SongEntity_c> asc = list;
    WvnSongSort::sortSongs(asc, WvnLocalFileSortType_e::Size, MySortOrder_e::Asc);
    QCOMPARE(sids(asc), (QList<qint64>{2, 3, 1}));
    WvnSongSort::sortSongs(asc, WvnLocalFileSortType_e::Size, MySortOrder_e::Desc);
    QCOMPARE(sids(asc), (QList<qint64>{1, 3, 2}));

    // local songs all carry created time 0: the order stays
    for (auto &s : list)
        s.info.created_time = 0;
    QList<SongEntity_c> same = list;
    // With all keys equal a descending sort must leave the list alone. Sorting upwards and then
    // reversing would turn it round.
    WvnSongSort::sortSongs(same, WvnLocalFileSortType_e::CreatedTime, MySortOrder_e::Desc);
    QCOMPARE(sids(same), sids(list));

    // ChangedTime reads lasted_time: 10, 20 and 30 belong to songs 2, 3 and 1, which is the order
    // expected.
    list[0].info.lasted_time = 30;
    list[1].info.lasted_time = 10;
    list[2].info.lasted_time = 20;
    WvnSongSort::sortSongs(list, WvnLocalFileSortType_e::ChangedTime, MySortOrder_e::Asc);
    QCOMPARE(sids(list), (QList<qint64>{2, 3, 1}));
}

void SongSortTest::byFileName()
{
    // Each song takes its key from a different place: the Bili song from its name, the pan song
    // from the stored name, the local one from its path, the last from its name for lack of a
    // source. The name "zzz" would put a song at the end if it were used by mistake.
    SongEntity_c bili = sortSong(1, "b-name");
    bili.audio = {SongAudioSrc_c("BV1xx", SongAudioSrcInfo_c(MySrcType_e::Bili))};
    SongEntity_c pan = sortSong(2, "zzz");
    SongAudioSrcInfo_c panInfo(MySrcType_e::BaiduPan);
    panInfo.appInfo1 = QStringLiteral("c-stored.mp3");
    pan.audio = {SongAudioSrc_c("123", panInfo)};
    const SongEntity_c file = sortSong(3, "zzz", {}, local("/m/a-file.mp3"));
    const SongEntity_c none = sortSong(4, "d-no-source");
    // The list starts in exactly the reverse of the expected order, so a sort that did nothing
    // could not pass.
    QList<SongEntity_c> list{none, pan, bili, file};
    WvnSongSort::sortSongs(list, WvnLocalFileSortType_e::FileName, MySortOrder_e::Asc);
    QCOMPARE(sids(list), (QList<qint64>{3, 1, 2, 4}));
    QCOMPARE(WvnSongSort::fileNameOf(file), std::optional<QString>("a-file.mp3"));
    // A Bili source yields no file name at all; falling back to the song's name is the work of the
    // sort, not of fileNameOf.
    QVERIFY(!WvnSongSort::fileNameOf(bili));
}

void SongSortTest::randomIsAShuffle()
{
    // A fixed seed makes the run repeatable. The second sort carries on with the same generator,
    // so it shuffles the same list into another order.
    MyRandom::get().seed(7);
    QList<SongEntity_c> list;
    for (int i = 0; i < 50; ++i)
        list << sortSong(i, QString::number(i));
    QList<SongEntity_c> a = list, b = list;
    WvnSongSort::sortSongs(a, WvnLocalFileSortType_e::Rand);
    WvnSongSort::sortSongs(b, WvnLocalFileSortType_e::Rand);
    QVERIFY(sids(a) != sids(b));
    // Sorted by id, the shuffled list must equal the input, which shows that no song was lost or
    // doubled.
    QList<qint64> sorted = sids(a);
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, sids(list));
    QList<SongEntity_c> empty;
    WvnSongSort::sortSongs(empty, WvnLocalFileSortType_e::Rand);
    QVERIFY(empty.isEmpty());
}

void SongSortTest::codes()
{
    // The codes 1 to 8 each map to a type and back to the same number; 9 lies outside the range
    // and gives nothing instead of some default type.
    for (int code = 1; code <= 8; ++code)
        QCOMPARE(WvnSongSort::toCode(*WvnSongSort::typeOf(code)), code);
    QVERIFY(!WvnSongSort::typeOf(9));
    QCOMPARE(WvnSongSort::orderOf(1), std::optional<MySortOrder_e>(MySortOrder_e::Desc));
    QCOMPARE(WvnSongSort::logName(WvnLocalFileSortType_e::FileName), QStringLiteral("WvnLocalFileSortType_e.FileName"));
}

WVN_TEST_MAIN(SongSortTest)
#include "song_sort_test.moc"

// A large list is ordered in blocks side by side and merged: the order must be the one
// stable sort of the whole gives, ties (many here) in their list order, both ways.
void SongSortTest::largeListsKeepTheStableOrder()
{
    constexpr int kSongs = 20011;
    QList<SongEntity_c> list;
    std::vector<int> keys; // what both sorts compare: the track number, and the size
    for (int i = 0; i < kSongs; ++i) {
        // The keys run from 0 to 96 in mixed order: i = 0, 1, 2 give 0, 62, 27. With 20011 songs
        // each key occurs about 206 times, so ties are found in and across the blocks. The largest
        // product, about 158 million, still fits an int.
        keys.push_back(i * 7919 % 97);
        // The key is used as the number in the name and as the size. As digits sort by value, both
        // sort types must give the order of the plain keys.
        list << sortSong(i, QStringLiteral("Track %1").arg(keys.back()), {}, local("/m/x", keys.back()));
    }
    for (const auto type : {WvnLocalFileSortType_e::Name, WvnLocalFileSortType_e::Size}) {
        for (const auto order : {MySortOrder_e::Asc, MySortOrder_e::Desc}) {
            QList<SongEntity_c> sorted = list;
            WvnSongSort::sortSongs(sorted, type, order);
            QList<qint64> expected;
            for (int i = 0; i < kSongs; ++i)
                expected << i;
            // For the descending order the comparison is turned round, not the result, so ties
            // stay in list order. Songs 0 and 97 both have key 0, and 0 comes before 97 in both
            // directions.
            std::stable_sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
                return order == MySortOrder_e::Asc ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(a)] > keys[size_t(b)];
            });
            QCOMPARE(sids(sorted), expected);
        }
    }
}
