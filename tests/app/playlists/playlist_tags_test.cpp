// test-label: playlists
// The playlist tags: song count, listen count and access, as records and as views read them.
#include "app/playlists/playlist_views.h"
#include "manager/view_str.h"
#include "store/playlists/playlist_list_rules.h"
#include "support/test_support.h"

#include <QTest>

// Checks the rules that turn a number into a playlist tag, and the PlaylistTags wrappers that give
// views the same tag as a map. Where there is no tag to show, a rule returns nullopt and its
// wrapper an empty map. The expected texts are Chinese, so initTestCase() sets the tables and the
// locale before the data rows run.
class PlaylistTagsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WvnTranslations::get().setTables(MyViewStr_c::keys());
        WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    }

    // 9999 is still written out; 10000 switches to units of ten thousand with one decimal, and
    // 123456789 / 100000000 = 1.23... becomes 1.2 of the next unit.
    void counts_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("below ten thousand") << qint64(9999) << "9999";
        QTest::newRow("ten thousand") << qint64(10000) << "1.0万";
        QTest::newRow("hundred million") << qint64(123456789) << "1.2亿";
    }
    void counts()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        // Both tags share the number's text and differ in the icon name that leads them.
        QCOMPARE(WvnPlaylistListRules::buildSongNumTag(n), (WvnPlaylistTag_c{"music", text}));
        QCOMPARE(WvnPlaylistListRules::buildListenNumTag(n), (WvnPlaylistTag_c{"playMedia", text}));
    }

    // Zero is a count and gets a tag; a negative number gets none.
    void negativeListenCountIsEmpty()
    {
        QCOMPARE(WvnPlaylistListRules::buildListenNumTag(-1), std::nullopt);
        QVERIFY(PlaylistTags::buildListenNumTag(-1).isEmpty());
    }

    // Only the exact values 200, 100 and 0 have a text. 50 is not rounded to a neighbour, and an
    // empty text in a row means that no tag is expected.
    void access_data()
    {
        QTest::addColumn<qint64>("access");
        QTest::addColumn<QString>("text"); // empty: the empty box
        QTest::newRow("public") << qint64(200) << "公开";
        QTest::newRow("protected") << qint64(100) << "保护";
        QTest::newRow("private") << qint64(0) << "私密";
        QTest::newRow("50") << qint64(50) << "";
        QTest::newRow("-1") << qint64(-1) << "";
    }
    void access()
    {
        QFETCH(qint64, access);
        QFETCH(QString, text);
        const auto tag = WvnPlaylistListRules::buildAccessTag(access);
        // The wrapper takes a double, the number type of QML's script side.
        const QVariantMap view = PlaylistTags::buildAccessTag(double(access));
        if (text.isEmpty()) {
            QCOMPARE(tag, std::nullopt);
            QVERIFY(view.isEmpty());
        } else {
            QCOMPARE(tag, (WvnPlaylistTag_c{{}, text}));
            QCOMPARE(view.value("text").toString(), text);
            // An access tag is text alone, so its icon name stays empty in the map too.
            QCOMPARE(view.value("leadSvg").toString(), QString());
        }
    }
};

WVN_TEST_MAIN(PlaylistTagsTest)
#include "playlist_tags_test.moc"
