// test-label: library
#include "support/file_fixture.h"
#include "support/test_support.h"

#include "manager/local_file_walk.h"
#include "platform/volumes.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks the walk that collects song files below chosen folders, and the rules that decide where
// it may go. Most tests build a Request, run WvnLocalFileWalk::walk() on a real temporary tree and
// compare the found paths, made relative by this helper, in their exact order. The tree in m_music
// is made once in initTestCase() and shared, so a file added there changes the expected lists and
// counts of several tests. The tests of links that lead out and of many folders build trees of
// their own. The volume helpers are tested on plain paths, without a walk.
QStringList relative(const QList<WvnLocalFileEntry> &files, const QString &base)
{
    QStringList out;
    // The extra 1 skips the slash: with the base "/m", "/m/sub/a.mp3" becomes "sub/a.mp3". The
    // base must therefore have no final slash.
    for (const auto &f : files)
        out << f.path.mid(base.size() + 1);
    return out;
}

} // namespace

class LocalFileWalkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void walk_data();
    void walk();
    void volumeTopSkipsHiddenEntries();
    void sizeAndTimes();
    void cancelledWalkStops();
    void neverLeavesTheChosenFolders_data();
    void neverLeavesTheChosenFolders();
    void scanRoots_data();
    void scanRoots();
    void segments_data();
    void segments();
    void foldersAreTakenByTheFirstPathThatMeetsThem();

private:
    QTemporaryDir m_dir;
    QString m_music;
};

void LocalFileWalkTest::initTestCase()
{
    m_music = m_dir.filePath("music");
    for (const char *f : {"a.mp3", "b.MP3", "notes.txt", "sub/c.flac", "sub/深/晴天.mp3", "Live/d.mp3", "Live2/e.mp3",
                          "$x/f.mp3", ".hidden/g.mp3", "sub/big.wav"})
        writeTestFile(m_music + "/" + f, QByteArray(10, 'x'));
    // Writes big.wav again with 2000 bytes, so it is the one file that reaches the size limit used
    // below; the others keep 10.
    writeTestFile(m_music + "/sub/big.wav", QByteArray(2000, 'x'));
    // two loops and a broken link
    QVERIFY(QFile::link(m_music, m_music + "/loop"));
    QVERIFY(QFile::link(m_music + "/sub", m_music + "/sub/深/up"));
    QVERIFY(QFile::link(m_music + "/gone", m_music + "/broken.mp3"));
    // a linked file is a file
    QVERIFY(QFile::link(m_music + "/a.mp3", m_music + "/sub/linked.mp3"));
}

void LocalFileWalkTest::walk_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QStringList>("found");
    // in each folder its files by name, then its folders
    const QStringList all{"a.mp3", "b.MP3", "$x/f.mp3", ".hidden/g.mp3", "Live/d.mp3", "Live2/e.mp3",
                          "sub/big.wav", "sub/c.flac", "sub/linked.mp3", "sub/深/晴天.mp3"};
    QTest::newRow("every file once, loops end") << QStringList{"music"} << QStringList{} << -1.0 << all;
    // The first start takes "sub", so its files lead the list, and the walk from "music" does not
    // give them again.
    QTest::newRow("overlapping starts") << QStringList{"music/sub", "music"} << QStringList{} << -1.0
                                        << QStringList{"sub/big.wav", "sub/c.flac", "sub/linked.mp3", "sub/深/晴天.mp3",
                                                       "a.mp3", "b.MP3", "$x/f.mp3", ".hidden/g.mp3", "Live/d.mp3",
                                                       "Live2/e.mp3"};
    // Ignoring "Live" must leave "Live2" alone, a final slash makes no difference, and a single
    // file can be ignored as well as a folder.
    QTest::newRow("ignore whole segments") << QStringList{"music"}
                                           << QStringList{"music/Live", "music/sub/深/", "music/a.mp3"} << -1.0
                                           << QStringList{"b.MP3", "$x/f.mp3", ".hidden/g.mp3", "Live2/e.mp3",
                                                          "sub/big.wav", "sub/c.flac", "sub/linked.mp3"};
    // The limit is a lower bound and includes its own value: a file of exactly 2000 bytes is kept.
    // The other rows pass -1, which sets no limit.
    QTest::newRow("size limit") << QStringList{"music"} << QStringList{} << 2000.0 << QStringList{"sub/big.wav"};
    // "$x" is refused only as a start; below "music" the same folder is walked, as the first row
    // shows. The missing start gives no files and is not reported as a failure.
    QTest::newRow("starting names with $ skipped") << QStringList{"music/$x", "music/missing"} << QStringList{}
                                                   << -1.0 << QStringList{};
}

void LocalFileWalkTest::walk()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, ignore);
    QFETCH(double, limit);
    QFETCH(QStringList, found);
    WvnLocalFileWalk::Request r;
    for (const auto &e : entries)
        r.entries << m_dir.filePath(e);
    for (const auto &i : ignore)
        r.ignorePaths << m_dir.filePath(i);
    r.config.limitSize = limit;
    const auto result = WvnLocalFileWalk::walk(r);
    QCOMPARE(relative(result.files, m_music), found);
    QVERIFY(result.failures.isEmpty());
    for (const auto &f : result.files)
        QCOMPARE(f.folder, f.path.left(f.path.lastIndexOf('/')));
}

void LocalFileWalkTest::volumeTopSkipsHiddenEntries()
{
    const QStringList entries = WvnLocalFileWalk::listRoots({m_music});
    // The listing itself still holds the hidden folder, so its absence from the result below comes
    // from the walk with fullLimit set.
    QVERIFY(entries.contains(m_music + "/.hidden"));
    WvnLocalFileWalk::Request r;
    r.entries = entries;
    r.fullLimit = true;
    const auto result = WvnLocalFileWalk::walk(r);
    const QStringList got = relative(result.files, m_music);
    QVERIFY(!got.contains(".hidden/g.mp3"));
    QVERIFY(!got.contains("$x/f.mp3"));
    QVERIFY(got.contains("a.mp3"));           // files at the top are given
    // deeper folders are walked (here through the link that reaches the tree first)
    QVERIFY(std::any_of(got.cbegin(), got.cend(), [](const QString &p) { return p.endsWith("深/晴天.mp3"); }));
    QVERIFY(!got.contains("broken.mp3"));
}

void LocalFileWalkTest::sizeAndTimes()
{
    WvnLocalFileWalk::Request r;
    r.entries = {m_music + "/sub"};
    qint64 lastSeen = 0;
    const auto result = WvnLocalFileWalk::walk(r, [&](qint64 seen) { lastSeen = seen; });
    // The last progress report must carry the final total, so a display fed by it does not stop
    // short.
    QCOMPARE(lastSeen, result.seen);
    // The four are big.wav, c.flac, linked.mp3 and the song in the inner folder; the link "up"
    // leads back to "sub" and adds nothing.
    QCOMPARE(result.seen, 4);
    // only the songs to be are kept; the rest is counted
    WvnLocalFileWalk::Request all;
    all.entries = {m_music};
    all.config.limitSize = 2000;
    const auto counted = WvnLocalFileWalk::walk(all);
    QCOMPARE(relative(counted.files, m_music), QStringList{"sub/big.wav"});
    QCOMPARE(counted.refusedByExtension, 1); // notes.txt
    // The tree has ten song files, the linked one included, and only big.wav is large enough.
    // notes.txt was already refused by its extension and is not counted again.
    QCOMPARE(counted.refusedBySize, 9);
    for (const auto &f : result.files) {
        const QFileInfo fi(f.path);
        // QFileInfo follows links, so for linked.mp3 both values are those of a.mp3, and the walk
        // must report the same.
        QCOMPARE(f.size, fi.size());
        QCOMPARE(f.changeTimeMs, fi.metadataChangeTime().toMSecsSinceEpoch());
    }
}

void LocalFileWalkTest::cancelledWalkStops()
{
    WvnLocalFileWalk::Request r;
    r.entries = {m_music};
    // The flag is set before the walk begins, so not even the files at the top may be returned.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    QVERIFY(WvnLocalFileWalk::walk(r, {}, cancel).files.isEmpty());
}

// Links that lead out: to the system's folders, which hold no music and files that
// never end, or up to an ancestor of the chosen folder (a link to "/" would walk the
// whole machine). Neither is followed; a link beside them still is.
void LocalFileWalkTest::neverLeavesTheChosenFolders_data()
{
    QTest::addColumn<QString>("target"); // "<root>": the folder above the chosen one
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found");
    const QStringList own{"a.mp3"};
    QTest::newRow("the system's root") << "/" << "all" << own;
    QTest::newRow("an ancestor") << "<root>" << "up" << own;
    QTest::newRow("the processes") << "/proc" << "proc" << own;
    QTest::newRow("this process") << "/proc/self" << "self" << own;
    QTest::newRow("the devices") << "/dev" << "dev" << own;
    QTest::newRow("the kernel's objects") << "/sys" << "sys" << own;
    QTest::newRow("a process's memory named as a song") << "/proc/self/mem" << "mem.mp3" << own;
    QTest::newRow("a folder beside: followed") << "<root>/other" << "other" << QStringList{"a.mp3", "other/b.mp3"};
}

void LocalFileWalkTest::neverLeavesTheChosenFolders()
{
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    QTemporaryDir root;
    const QString music = root.filePath("music");
    writeTestFile(music + "/a.mp3");
    writeTestFile(root.filePath("other/b.mp3"));
    // Lies beside the chosen folder, so it would turn up in the result if the link to the ancestor
    // were followed.
    writeTestFile(root.filePath("outside.mp3"));
    // replace() changes target itself, so the condition below already sees the real path in place
    // of "<root>".
    QVERIFY(QFile::link(target.replace("<root>", root.path()), music + "/" + name));
    WvnLocalFileWalk::Request r;
    r.entries = {music};
    const auto result = WvnLocalFileWalk::walk(r);
    QCOMPARE(relative(result.files, music), found);
    // the system's folders are not walked even where a walk starts
    if (target != u"/" && target.startsWith(u'/') && !target.startsWith(root.path())) {
        r.entries = {music + "/" + name};
        // Nothing may even be counted, which is stricter than finding no songs there.
        QCOMPARE(WvnLocalFileWalk::walk(r).seen, 0);
    }
}

void LocalFileWalkTest::scanRoots_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("volumes");
    QTest::addColumn<QStringList>("roots");
    // "/" and "/home" contain the home folder and are dropped, since walking them would go far
    // beyond it; the volumes elsewhere follow in their given order.
    QTest::newRow("home, then other volumes") << "/home/u" << QStringList{"/", "/home", "/media/u/USB", "/mnt/data"}
                                              << QStringList{"/home/u", "/media/u/USB", "/mnt/data"};
    // The volume stays in the list although home covers it; a walk takes a folder once even when
    // its starts overlap.
    QTest::newRow("a volume below home is walked from home") << "/home/u" << QStringList{"/home/u/ext"}
                                                             << QStringList{"/home/u", "/home/u/ext"};
}

void LocalFileWalkTest::scanRoots()
{
    QFETCH(QString, home);
    QFETCH(QStringList, volumes);
    QFETCH(QStringList, roots);
    QCOMPARE(Volumes::scanRoots(home, volumes), std::optional<QStringList>(roots));
    // Without a home folder there is no answer at all, which differs from an empty list of roots.
    QVERIFY(!Volumes::scanRoots(QString(), volumes));
    QVERIFY(!Volumes::isStorageVolume("/proc", "proc"));
    // The path alone can rule a volume out: ext4 is an ordinary disk format, yet this mount is
    // refused.
    QVERIFY(!Volumes::isStorageVolume("/run/user/0", "ext4"));
    QVERIFY(!Volumes::isStorageVolume("/tmp", "tmpfs"));
    QVERIFY(Volumes::isStorageVolume("/media/u/USB", "vfat"));
}

void LocalFileWalkTest::segments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("below");
    QTest::newRow("same") << "/a/Live" << "/a/Live" << true;
    QTest::newRow("inside") << "/a/Live/x.mp3" << "/a/Live" << true;
    // A plain comparison of beginnings would accept this path; the match has to end at a slash or
    // at the end of the path.
    QTest::newRow("sibling with the same start") << "/a/Live2/x.mp3" << "/a/Live" << false;
    QTest::newRow("folder with a final slash") << "/a/Live/x" << "/a/Live/" << true;
    QTest::newRow("root") << "/a" << "/" << true;
}

void LocalFileWalkTest::segments()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, below);
    QCOMPARE(Volumes::isAtOrBelow(path, folder), below);
    // The ignore list must follow the same rule as isAtOrBelow(), so both are checked against one
    // expected value.
    QCOMPARE(WvnLocalFileWalk::isIgnored(path, WvnLocalFileWalk::normaliseIgnorePaths({folder})), below);
}

WVN_TEST_MAIN(LocalFileWalkTest)
#include "local_file_walk_test.moc"

// Folders are read ahead of the walk, by their real paths; the walk still knows each by
// the first path that meets it in its order, and ignores by that path. Many folders, so
// that the reading ahead runs beside the walk.
void LocalFileWalkTest::foldersAreTakenByTheFirstPathThatMeetsThem()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        // The folder number is padded to three digits, as in "f007/s7.mp3", so that the order by
        // bytes equals the counting order and the expected list can simply be appended to.
        const QString name = QStringLiteral("f%1/s%2.mp3").arg(i, 3, 10, QLatin1Char('0')).arg(i);
        writeTestFile(root + "/" + name, QByteArray(10, 'x'));
        expected << name;
    }
    writeTestFile(root + "/real/x.mp3", QByteArray(10, 'x'));
    writeTestFile(root + "/real/inner/y.mp3", QByteArray(10, 'x'));
    // met first as "A" (names sort by their bytes), then as "real": walked once, as "A"
    QVERIFY(QFile::link(root + "/real", root + "/A"));
    // Prepended in reverse: x.mp3 must come first, because a folder's own files go before those of
    // its subfolders, and "A" sorts before the folders named with "f".
    expected.prepend(QStringLiteral("A/inner/y.mp3"));
    expected.prepend(QStringLiteral("A/x.mp3"));
    WvnLocalFileWalk::Request r;
    r.entries << root;
    // ignored by its own path only: through the link it is walked
    r.ignorePaths << root + "/real/inner";
    const auto result = WvnLocalFileWalk::walk(r);
    // The list has no entry below "real": that folder was already taken through "A", and its inner
    // folder is found as "A/inner", a path the ignore list does not name.
    QCOMPARE(relative(result.files, root), expected);
    QVERIFY(result.failures.isEmpty());
}
