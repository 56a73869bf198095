// test-label: library
#include "quillon/util/logger.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include "quillon/util/json.h"
#include "store/library/songs_category.h"

using OptText = std::optional<QString>;
// The table test stores its row column in a QVariant, which takes only types that Qt's meta-type
// system knows. A null optional there means that no row is stored at all.
Q_DECLARE_METATYPE(OptText)

namespace {

// Builds a song with one local audio source. The name is the last path segment, so "/m/x/a.mp3"
// gives "a.mp3", and the tests tell songs apart by it.
SongEntity_c song(qint64 sid, const QString &path, const QString &artist = {},
                  std::optional<QString> album = std::nullopt, std::optional<qint64> track = std::nullopt)
{
    SongEntity_c s(sid, path.section('/', -1), artist);
    s.info.album = album;
    s.info.track = track;
    s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
    return s;
}

QStringList namesIn(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const auto &s : songs)
        out << s.name;
    return out;
}

} // namespace

// Each test makes its own category over the in-memory rows. The category's first argument is the
// key of the row its map is saved in. Mapping and listing are two steps: fileSongs records which
// key a sid belongs to, fileFrom then builds the lists from the songs given, and loadFloders does
// both from the saved row.
class SongsCategoryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void artistsSplitAndReload();
    void foldersInFilingOrder();
    void albumsByTrack();
    void removal();
    void storedMapTable_data();
    void storedMapTable();

private:
    std::unique_ptr<MemorySettingsRows> m_rows;
};

void SongsCategoryTest::init()
{
    // Without this reset the assignment below would construct the new rows first and destroy the
    // old ones after, so the old uninstall would run last.
    m_rows.reset(); // the old one uninstalls itself
    m_rows = std::make_unique<MemorySettingsRows>();
}

void SongsCategoryTest::artistsSplitAndReload()
{
    WvnSongsCategory_c artists(1100007, WvnSongsCategory_c::Kind::Artist);
    const SongEntity_c many = song(11, "/m/a.mp3", "A / B;C、 D");
    const SongEntity_c one = song(12, "/m/b.mp3", "A");
    artists.fileSongs({{many, artists.keyOf(many, {})}, {one, artists.keyOf(one, {})}});
    artists.fileFrom({many, one});
    // The blanks around the separators are gone from the key. The whole text comes first, then its
    // parts in order; the second song's "A" joins the existing list instead of adding a name.
    QCOMPARE(artists.names(), (QStringList{"A/B;C、D", "A", "B", "C", "D"}));
    QCOMPARE(namesIn(artists.songsOf("A")), (QStringList{"a.mp3", "b.mp3"}));
    // the songs themselves, as a reload files them: removing by the list's sid finds them
    QCOMPARE(artists.songsOf("B").size(), 1);
    QCOMPARE(artists.songsOf("B").first().sid, 11);
    // The sid map keeps only the whole text, never the parts, so a reload has to split it again.
    QCOMPARE(artists.sidFloders().value(11), QStringLiteral("A/B;C、D"));
    QVERIFY(QCoro::waitFor(artists.saveSidFloders()));
    QCOMPARE(m_rows->rows.value(1100007), QStringLiteral(R"({"11":"A/B;C、D","12":"A"})"));

    // a reload files the song under the whole text and every part again
    artists.clearLoad();
    QVERIFY(!artists.isLoaded());
    QVERIFY(QCoro::waitFor(artists.loadFloders({many, one})));
    QCOMPARE(artists.names(), (QStringList{"A/B;C、D", "A", "B", "C", "D"}));
    QCOMPARE(artists.songsOf("D").first().sid, 11); // the songs themselves
    QCOMPARE(artists.songsOf("A").size(), 2);
}

void SongsCategoryTest::foldersInFilingOrder()
{
    WvnSongsCategory_c folders(1100006, WvnSongsCategory_c::Kind::Folder);
    const SongEntity_c a = song(1, "/m/x/a.mp3"), b = song(2, "/m/y/b.mp3"), c = song(3, "/m/x/c.mp3");
    folders.fileSongs({{a, "/m/x"}, {b, "/m/y"}});
    // mapped; the lists wait until a page asks for them
    QVERIFY(folders.isLoaded() && folders.names().isEmpty());
    folders.fileFrom({a, b});
    QCOMPARE(folders.names(), (QStringList{"/m/x", "/m/y"}));
    // a song mapped later: the lists are made again, over the whole list
    folders.fileSongs({{c, "/m/x"}});
    QVERIFY(folders.names().isEmpty());
    folders.fileFrom({a, b, c});
    QCOMPARE(folders.names(), (QStringList{"/m/x", "/m/y"}));
    QCOMPARE(namesIn(folders.songsOf("/m/x")), (QStringList{"a.mp3", "c.mp3"}));
    // nothing mapped since: the lists stay as they were made
    folders.fileFrom({c, a});
    QCOMPARE(namesIn(folders.songsOf("/m/x")), (QStringList{"a.mp3", "c.mp3"}));
    QVERIFY(folders.addSong(b, "/m/x", true));
    QVERIFY(!folders.addSong(b, "/m/x", true)); // the same audio is there already
    // Adding b to another folder also moved its mapping: sid 2 pointed to "/m/y" before.
    QCOMPARE(folders.sidFloders().value(2), QStringLiteral("/m/x"));
}

// The three spellings of the album differ only in blanks and must end up under one key. Within it,
// songs go by track number and those without one come last.
void SongsCategoryTest::albumsByTrack()
{
    WvnSongsCategory_c albums(1100008, WvnSongsCategory_c::Kind::Album);
    const SongEntity_c t3 = song(1, "/m/3.mp3", {}, QStringLiteral("叶 惠美"), 3);
    const SongEntity_c none = song(2, "/m/n.mp3", {}, QStringLiteral("叶惠美"));
    const SongEntity_c t1 = song(3, "/m/1.mp3", {}, QStringLiteral("叶惠美 "), 1);
    const SongEntity_c noAlbum = song(4, "/m/x.mp3");
    QList<std::pair<SongEntity_c, QString>> items;
    for (const auto &s : {t3, none, t1, noAlbum})
        items.push_back({s, albums.keyOf(s, "/m")});
    albums.fileSongs(items);
    albums.fileFrom({t3, none, t1, noAlbum});
    QCOMPARE(albums.names(), QStringList{"叶惠美"});
    QCOMPARE(namesIn(albums.songsOf("叶惠美")), (QStringList{"1.mp3", "3.mp3", "n.mp3"}));
    // A song without an album gets no entry in the map, so it isn't saved either.
    QVERIFY(!albums.sidFloders().contains(4));
    QVERIFY(QCoro::waitFor(albums.saveSidFloders()));
    albums.clearLoad();
    // The order differs from the first filing, yet the result is the same: loading sorts by track
    // too.
    QVERIFY(QCoro::waitFor(albums.loadFloders({none, t3, t1})));
    QCOMPARE(namesIn(albums.songsOf("叶惠美")), (QStringList{"1.mp3", "3.mp3", "n.mp3"}));
}

void SongsCategoryTest::removal()
{
    WvnSongsCategory_c folders(1100006, WvnSongsCategory_c::Kind::Folder);
    const SongEntity_c a = song(1, "/m/a.mp3"), b = song(2, "/m/b.mp3");
    m_rows->rows.insert(1100006, R"({"1":"/m","2":"/m"})");
    QVERIFY(QCoro::waitFor(folders.loadFloders({a, b})));
    folders.removeSong(a, "/m");
    QCOMPARE(folders.songsOf("/m").size(), 1);
    // The folder named here isn't the one b is listed in, so its map entry goes but the list of
    // "/m" keeps it. The next call, with the right folder, takes it out, and the empty folder's
    // name disappears with it.
    folders.removeSong(b, "/other"); // only unmapped
    QVERIFY(!folders.sidFloders().contains(2));
    QCOMPARE(folders.songsOf("/m").size(), 1);
    folders.removeSong(b, "/m");
    QVERIFY(folders.names().isEmpty());
    QVERIFY(QCoro::waitFor(folders.clear()));
    // Clearing writes an empty map; it doesn't delete the row.
    QCOMPARE(m_rows->rows.value(1100006), QStringLiteral("{}"));
}

// The columns are the stored text, what loadFloders returns, how many severe parse messages it
// logs and how many songs land in "/m". A missing row and an empty map both count as success;
// valid JSON of the wrong shape fails like broken JSON.
void SongsCategoryTest::storedMapTable_data()
{
    QTest::addColumn<OptText>("row");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("severe");
    QTest::addColumn<int>("filed");
    QTest::newRow("no row") << std::optional<QString>() << true << 0 << 0;
    QTest::newRow("empty map") << std::optional<QString>("{}") << true << 0 << 0;
    QTest::newRow("stale sid ignored") << std::optional<QString>(R"({"1":"/m","99":"/gone"})") << true << 0 << 1;
    QTest::newRow("not a map") << std::optional<QString>("[1]") << false << 1 << 0;
    QTest::newRow("not JSON") << std::optional<QString>("{") << false << 1 << 0;
}

void SongsCategoryTest::storedMapTable()
{
    QFETCH(OptText, row);
    QFETCH(bool, result);
    QFETCH(int, severe);
    QFETCH(int, filed);
    if (row)
        m_rows->rows.insert(1100006, *row);
    // Must exist before the load, or the messages counted below would be missed.
    LogCapture logs;
    WvnSongsCategory_c folders(1100006, WvnSongsCategory_c::Kind::Folder);
    QCOMPARE(QCoro::waitFor(folders.loadFloders({song(1, "/m/a.mp3")})), result);
    QCOMPARE(logs.count(MyLogLevel::SEVERE, "Json解析失败"), severe);
    QCOMPARE(folders.songsOf("/m").size(), filed);
}

WVN_TEST_MAIN(SongsCategoryTest)
#include "songs_category_test.moc"
