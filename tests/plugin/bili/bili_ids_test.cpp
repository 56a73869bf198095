// test-label: video
#include "manager/bili_ids.h"
#include "support/test_support.h"

#include <QTest>

// Feeds texts to the BiliIds helpers and compares the ids they find or convert, with no network or
// clock involved. Each table feeds the test function of the same name, and a result that is absent
// is written as "-" or -1, so that one plain column can hold both outcomes.
class BiliIdsTest : public QObject {
    Q_OBJECT
private slots:
    void finders_data();
    void finders();
    void avToBv_data();
    void avToBv();
    void userIds_data();
    void userIds();
};

// Every row goes through all the finders, so it also states which of them must stay empty for that
// text.
void BiliIdsTest::finders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bv");   // filterBvid; "-" for none
    QTest::addColumn<QString>("av");   // filterAvid
    QTest::addColumn<QString>("au");   // filterAuid
    QTest::addColumn<QString>("best"); // getBvidFromStr
    QTest::newRow("a page address") << "https://www.bilibili.com/video/BV1xx411c7mD?p=2" << "BV1xx411c7mD" << "-"
                                    << "-" << "BV1xx411c7mD";
    // Blanks are dropped before the search, so an id broken up by them is still found whole.
    QTest::newRow("space typed inside prefix and body") << "看 b V1xx4 11c7mD 这个" << "BV1xx411c7mD" << "-" << "-"
                                                        << "BV1xx411c7mD";
    // The prefix comes back in capitals while the body keeps its case, because case matters in a
    // BV body.
    QTest::newRow("lower and mixed case prefixes") << "bv1xx411c7mD aV170001 Au3" << "BV1xx411c7mD" << "AV170001"
                                                   << "AU3" << "BV1xx411c7mD";
    QTest::newRow("BV before AV wins") << "av2 then BV17x411w7KC" << "BV17x411w7KC" << "AV2" << "-" << "BV17x411w7KC";
    QTest::newRow("AV alone is converted") << "https://www.bilibili.com/video/av2" << "-" << "AV2" << "-"
                                           << "BV1xx411c7mD";
    QTest::newRow("a body longer than 10 gives the first 10") << "BV1xx411c7mDxyz" << "BV1xx411c7mD" << "-" << "-"
                                                              << "BV1xx411c7mD";
    // Only 8 characters follow the prefix here, and a body needs 10.
    QTest::newRow("a short body is no id") << "BV1xx411c7" << "-" << "-" << "-" << "-";
    // The "bv" of "bvid=" is a prefix too, but "=" can't be part of a body, so the search has to
    // go on to the real id.
    QTest::newRow("the first full body counts") << "bvid=BV1xx411c7mD" << "BV1xx411c7mD" << "-" << "-"
                                                << "BV1xx411c7mD";
    // The finder reports the number as written, but zero has no BV id to convert to.
    QTest::newRow("AV zero") << "av0" << "-" << "AV0" << "-" << "-";
    QTest::newRow("prefix without digits") << "AV and AU" << "-" << "-" << "-" << "-";
    QTest::newRow("no id at all") << "周杰伦 晴天" << "-" << "-" << "-" << "-";
    QTest::newRow("an AV number past the scheme's range") << "av9999999999999999" << "-" << "AV9999999999999999"
                                                          << "-" << "-";
    // The AV finder works on text and keeps all 30 digits; only the conversion, which needs a
    // number, gives nothing.
    QTest::newRow("digits past 64 bits") << "av123456789012345678901234567890" << "-"
                                         << "AV123456789012345678901234567890" << "-" << "-";
}

void BiliIdsTest::finders()
{
    QFETCH(QString, text);
    QFETCH(QString, bv);
    QFETCH(QString, av);
    QFETCH(QString, au);
    QFETCH(QString, best);
    const auto shown = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
    QCOMPARE(shown(BiliIds::filterBvid(text)), bv);
    QCOMPARE(shown(BiliIds::filterAvid(text)), av);
    QCOMPARE(shown(BiliIds::filterAuid(text)), au);
    QCOMPARE(shown(BiliIds::getBvidFromStr(text)), best);
    // The numeric finder must agree with the text finder, so its number gets the prefix back and
    // is held against the same column.
    const std::optional<qint64> auNumber = BiliIds::getAuidFromStrToInt(text);
    QCOMPARE(auNumber ? QStringLiteral("AU") + QString::number(*auNumber) : QStringLiteral("-"), au);
}

void BiliIdsTest::avToBv_data()
{
    QTest::addColumn<qint64>("aid");
    QTest::addColumn<QString>("bvid");
    // the site's own published pairs, and numbers on both sides of 2^30, where the
    // older scheme stops giving the site's ids
    QTest::newRow("av2") << qint64(2) << "BV1xx411c7mD";
    QTest::newRow("av170001") << qint64(170001) << "BV17x411w7KC";
    QTest::newRow("2^29") << qint64(536870912) << "BV1Si4y1e72D";
    QTest::newRow("2^30 - 1") << qint64(1073741823) << "BV1GJ4y1875S";
    QTest::newRow("2^30") << qint64(1073741824) << "BV1BA4m197So";
    // This number does not fit in 32 bits, which is why the column is a qint64.
    QTest::newRow("a large number") << qint64(114514114514) << "BV1TBx61L7ZH";
}

void BiliIdsTest::avToBv()
{
    QFETCH(qint64, aid);
    QFETCH(QString, bvid);
    // Comparing whole optionals makes an empty result a plain failure, without reading a value
    // that isn't there.
    QCOMPARE(BiliIds::biliAvidToBvid(QStringLiteral("av") + QString::number(aid)), std::optional<QString>(bvid));
}

void BiliIdsTest::userIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("uid"); // -1 for none
    QTest::newRow("all digits after removing space") << " 12 34 " << qint64(1234);
    QTest::newRow("a space address") << "https://space.bilibili.com/9527/video" << qint64(9527);
    QTest::newRow("no digits") << "某个 UP 主" << qint64(-1);
    // The prefix is not looked at, so a caller that has to tell a song id from a user id must do
    // so before calling this.
    QTest::newRow("the AU id's digits count too") << "AU55" << qint64(55);
}

void BiliIdsTest::userIds()
{
    QFETCH(QString, text);
    QFETCH(qint64, uid);
    QCOMPARE(BiliIds::getBiliUidFromStr(text).value_or(-1), uid);
}

WVN_TEST_MAIN(BiliIdsTest)
#include "bili_ids_test.moc"
