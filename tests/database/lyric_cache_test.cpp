// test-label: lyric
#include "cantrel/cantrel.h"
#include "database/db_test_util.h"
#include "database/sql/lyric_cache.h"
#include "database/sql/record_rows.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

namespace {

// Checks how parsed lyrics are stored, looked up and removed through the real database, which the
// cases reach through one shared WvnDataBase. A helper parses LRC text into a cache row, and a
// second one runs the lookup and flattens the rows found into short strings, so a case can compare
// keys, kinds, texts and row order at once. The tables are emptied before each case, so the exact
// result lists depend only on what that case wrote. The last case also looks at the JSON forms and
// at a payload that does not decode.
const QString kMd5 = QStringLiteral("0123456789abcdef0123456789abcdef");
// Both digests contain lower-case letters, so toUpper() gives a really different text for the
// letter-case checks.
const QString kSha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

LyricCacheEntityDB cached(const QString &key, const QString &text, LyricSourceType_e kind,
    std::optional<QString> md5 = std::nullopt, std::optional<QString> sha1 = std::nullopt)
{
    return LyricCacheEntityDB::fromCreate(uR"({"type":"local"})"_qs + key, key, Cantrel_c::decodeLrcString(text),
        240000, md5, sha1, LyricSourceType_c::toCacheCode(kind), 4096);
}

// Gives one "key:kind code:first line" string per row, for example "k:2:file". value(0) yields a
// default line for a lyric without lines, where first() would not be allowed.
QStringList found(std::optional<QString> key, std::optional<QString> md5, std::optional<QString> sha1)
{
    QStringList out;
    const auto rows = wait(LyricCacheEntityDB::findByAudioSrcKeyOrHash(key, md5, sha1)).value();
    for (const auto &row : rows)
        out << row.audioSrcKey + u':' + QString::number(row.lyricSrcType) + u':' + row.data()->lrc.value(0).content;
    return out;
}

} // namespace

// Parsed lyrics as the lyric search caches them: one row per audio source and kind.
class LyricCacheTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, init() before each case and cleanupTestCase() at the end;
    // the cases run in the order declared here.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void oneRowPerSourceAndKind();
    void lookupByDigests();
    void rowForms();
};

void LyricCacheTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void LyricCacheTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void LyricCacheTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void LyricCacheTest::oneRowPerSourceAndKind()
{
    auto &cache = WvnDataBase::lyricCache();
    QVERIFY(wait(cache.sets({cached("k", "[00:01]tag", LyricSourceType_e::Inner)})));
    // Same key and same kind as the row before, so this write replaces it; the lookup then finds a
    // single row with the newer text.
    QVERIFY(wait(cache.sets({cached("k", "[00:01]tag again", LyricSourceType_e::Inner)})));
    QCOMPARE(found("k", {}, {}), QStringList({"k:1:tag again"}));
    QVERIFY(wait(cache.sets({cached("k", "[00:01]file", LyricSourceType_e::Out), cached("o", "[00:01]x", LyricSourceType_e::Out)})));
    QCOMPARE(found("k", {}, {}), QStringList({"k:1:tag again", "k:2:file"}));
    // the kinds read back as their cached forms
    const auto rows = wait(LyricCacheEntityDB::findByAudioSrcKeyOrHash("k", {}, {})).value();
    QCOMPARE(LyricSourceType_c::tryToCacheType(LyricSourceType_c::fromCacheCode(rows[1].lyricSrcType)),
        std::optional(LyricSourceType_e::OutCache));

    // Removal goes by key alone: both kinds of "k", codes 1 and 2, go and are counted, while "o"
    // stays.
    QCOMPARE(wait(LyricCacheEntityDB::deleteByAudioSrcKey("k")).value(), 2);
    QCOMPARE(found("k", {}, {}), QStringList());
    QCOMPARE(found("o", {}, {}), QStringList({"o:2:x"}));
}

void LyricCacheTest::lookupByDigests()
{
    QVERIFY(wait(WvnDataBase::lyricCache().sets({cached("a", "[00:01]a", LyricSourceType_e::Inner, kMd5, QString()),
        cached("b", "[00:01]b", LyricSourceType_e::Out, QString(), kSha1),
        cached("c", "[00:01]c", LyricSourceType_e::Inner, kMd5.toUpper(), QString()),
        cached("d", "[00:01]d", LyricSourceType_e::Inner, QString(), QString())})));
    // another source's row by its digest; an upper-case query finds a lower-case row
    QCOMPARE(found("x", kMd5.toUpper(), std::nullopt), QStringList({"a:1:a"}));
    // A row matches if either digest fits: "a" comes by its MD5, "b" by its SHA-1, and key "x"
    // adds nothing.
    QCOMPARE(found("x", kMd5, kSha1), QStringList({"a:1:a", "b:2:b"}));
    // a row that stored an upper-case digest is found by its key only
    QCOMPARE(found(std::nullopt, kMd5.toUpper(), std::nullopt), QStringList({"a:1:a"}));
    QCOMPARE(found("c", std::nullopt, std::nullopt), QStringList({"c:1:c"}));
    // empty digests take no part: they never match the rows without digests
    QCOMPARE(found("x", QString(), QString()), QStringList());
    // If empty digests were compared, a and c would match on SHA-1, b on MD5 and d on both; only
    // the key may bring d here.
    QCOMPARE(found("d", QString(), QString()), QStringList({"d:1:d"}));
    // With nothing to search by, the answer is no rows, not the whole table.
    QCOMPARE(found(std::nullopt, std::nullopt, std::nullopt), QStringList());
}

void LyricCacheTest::rowForms()
{
    const auto row = cached("k", "[ti:晴天]\n[00:01.50]a", LyricSourceType_e::Out, kMd5, std::nullopt);
    const Json j = row.toJson();
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, QStringList({"id", "size", "duration", "hash1", "hash2", "audioSrc", "audioSrcKey", "lyricSrcHash",
                       "lyricSrcType", "info"}));
    QCOMPARE(j["hash2"].get<std::string>(), std::string()); // not given, not set
    QCOMPARE(row.info.data, std::optional(uR"({"ti":"晴天","lrc":[{"time":1.5,"content":"a"}]})"_qs));

    // a row whose data is not JSON reads back as an empty lyric, logged once
    auto bad = cached("bad", "[00:01]a", LyricSourceType_e::Inner);
    // Only the payload text is spoiled, so the write succeeds and the failure shows when the row
    // read back is decoded.
    bad.info.data = QStringLiteral("{broken");
    QVERIFY(wait(WvnDataBase::lyricCache().sets({bad})));
    LogCapture log;
    const auto rows = wait(LyricCacheEntityDB::findByAudioSrcKeyOrHash("bad", {}, {})).value();
    QCOMPARE(*rows[0].data(), LyricSrcEntity_c());
    // The second call must reuse the first result; decoding again would raise the count below to
    // 2.
    QCOMPARE(*rows[0].data(), LyricSrcEntity_c());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json解析错误"_qs), 1);

    // a cloud lyric's text row keeps the parsed text under the lyric's id
    auto text = wait(LyricSrcEntityDB::syncGetDB(Cantrel_c::decodeLrcString(u"[00:02]b"), 4242, 500)).value();
    QCOMPARE(text.id, 4242);
    QCOMPARE(text.info.syncTime, std::optional<qint64>(500));
    QVERIFY(wait(WvnDataBase::lyricSrc().sets({text})));
    QCOMPARE(wait(WvnDataBase::lyricSrc().gets({4242})).value()[0]->data()->lrc.first().time, 2.0);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
WVN_TEST_MAIN(LyricCacheTest)
#include "lyric_cache_test.moc"
