// test-label: records
#include "entity/user_data_entity.h"
#include "platform/data_protection.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

namespace {

// No value here is shared with baidu(), so a token written or read under the other drive's key
// fails the comparisons.
AliDriveToken_c ali()
{
    AliDriveToken_c t;
    t.type = u"Bearer"_qs;
    t.accessToken = u"ALI-ACCESS-7f3a"_qs;
    t.reflushToken = u"ALI-REFRESH-99"_qs;
    t.expires = 1700003600;
    return t;
}

BaiduPanToken_c baidu()
{
    BaiduPanToken_c t;
    t.scope = u"basic netdisk"_qs;
    t.accessToken = u"PAN-ACCESS-5c"_qs;
    t.reflushToken = u"PAN-REFRESH-6d"_qs;
    t.expires = 1700007200;
    return t;
}

// Goes through fromJson instead of setting fields, so the cookies are parsed from Set-Cookie text.
// The first one carries a domain and a path, which getCookieStr() has to leave out later.
BiliToken_c bili()
{
    return BiliToken_c::fromJson(Json::parse(
        R"({"token":"BILI-REFRESH-1","cookies":["SESSDATA=BILI-SESS-42; domain=.bilibili.com; path=/","bili_jct=ab12"]})"));
}

// Builds a fresh record on every call. The tests change one copy and compare it with a new
// signedIn(), so the values must stay constant between calls. Fields not set here keep their
// defaults, which lets the round trips cover both set and unset fields.
UserDataEntity_c signedIn()
{
    UserDataEntity_c u;
    u.uid = 7;
    u.name = u"小明"_qs;
    u.passwd = u"Pa55-w0rd"_qs;
    u.email = u"a@b.c"_qs;
    u.icon = UserDataEntity_c::iconFrom(uR"({"type":"link"}https://i/a.png)"_qs);
    u.level = 3;
    u.has_tag_wx = true;
    u.biliToken = bili();
    u.alidriveToken = ali();
    u.baiduPanToken = baidu();
    return u;
}

} // namespace

// Qt Test runs the private slots as test functions, and pairs mergeRules with mergeRules_data by
// name. Renaming one without the other leaves mergeRules without its rows.
class UserDataEntityTest : public QObject {
    Q_OBJECT
private slots:
    void jsonFormAndDefaults();
    void mergeRules_data();
    void mergeRules();
    void mergeTextErrors();
    void tokenAsTextOrObject();
    void storedTextHidesCredentials();
    void driveTokens();
    void videoSiteToken();
};

void UserDataEntityTest::jsonFormAndDefaults()
{
    const Json j = signedIn().toJson();
    // Collects the keys in iteration order. The expected list is not alphabetical, so the
    // comparison pins the order in which toJson() writes the fields as well as their names.
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys.join(u','),
        u"uid,name,passwd,state,usid,phone,email,created_time,icon,motto,sex,birthday,level,experience,has_tag_qq,"
        "has_tag_wx,listen_len,createPlayList_num,starPlayList_num,createSongNum,createLyricNum,token_bili,"
        "token_alidrive,token_baidupan"_qs);
    QVERIFY(j["token_alidrive"].is_string()); // the token's JSON as text, not a nested object
    QCOMPARE(j["icon"].get<QString>(), uR"({"type":"link"}https://i/a.png)"_qs);
    QVERIFY(UserDataEntity_c::fromJson(j) == signedIn());

    // A token that is not set leaves its key out altogether, with no null or empty text in its
    // place. Reading an empty object must give the same record as the defaults, where uid is -1.
    UserDataEntity_c none;
    const Json plain = none.toJson();
    QVERIFY(!plain.contains("token_bili") && !plain.contains("token_alidrive") && !plain.contains("token_baidupan"));
    QVERIFY(UserDataEntity_c::fromJson(plain) == none);
    QVERIFY(UserDataEntity_c::fromJson(Json::object()) == none);
    QCOMPARE(none.uid, -1);
}

// Each row is merged into its own signedIn() record. The columns name and passwd hold what the
// record must contain afterwards, not what the JSON sends, and tokensKept applies to all three
// tokens together.
void UserDataEntityTest::mergeRules_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<bool>("tokensKept");
    QTest::newRow("only a name: tokens go, the rest stays") << R"({"name":"新名"})"
                                                            << "新名"
                                                            << "Pa55-w0rd" << false;
    QTest::newRow("empty password keeps it") << R"({"passwd":""})"
                                             << "小明"
                                             << "Pa55-w0rd" << false;
    QTest::newRow("null password and name keep them") << R"({"passwd":null,"name":null})"
                                                      << "小明"
                                                      << "Pa55-w0rd" << false;
    QTest::newRow("a new password replaces it") << R"({"passwd":"n3w"})"
                                                << "小明"
                                                << "n3w" << false;
    // Two tokens come as nested objects and token_baidupan as JSON text, so one merge covers both
    // accepted forms. The values repeat those of ali(), baidu() and bili(), since mergeRules
    // compares against these.
    QTest::newRow("tokens given are kept")
        << R"({"token_alidrive":{"type":"Bearer","accessToken":"ALI-ACCESS-7f3a","reflushToken":"ALI-REFRESH-99","expires":1700003600},"token_baidupan":"{\"scope\":\"basic netdisk\",\"accessToken\":\"PAN-ACCESS-5c\",\"reflushToken\":\"PAN-REFRESH-6d\",\"expires\":1700007200}","token_bili":{"token":"BILI-REFRESH-1","cookies":["SESSDATA=BILI-SESS-42; domain=.bilibili.com; path=/","bili_jct=ab12"]}})"
        << "小明"
        << "Pa55-w0rd" << true;
}

// Absent keys follow two rules. Plain fields such as uid, email, level and icon are in none of the
// rows and must survive the merge, while a token whose key is absent is cleared.
void UserDataEntityTest::mergeRules()
{
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(QString, passwd);
    QFETCH(bool, tokensKept);
    UserDataEntity_c u = signedIn();
    UserDataEntity_c::cFromJson(Json::parse(json.toStdString()), u);
    QCOMPARE(u.name, name);
    QCOMPARE(u.passwd, passwd);
    QCOMPARE(u.uid, 7);
    QCOMPARE(u.email, u"a@b.c"_qs);
    QCOMPARE(u.level, 3);
    QVERIFY(u.has_tag_wx);
    QVERIFY(u.icon == signedIn().icon);
    QCOMPARE(bool(u.biliToken), tokensKept);
    QCOMPARE(bool(u.alidriveToken), tokensKept);
    QCOMPARE(bool(u.baiduPanToken), tokensKept);
    // The tokens are dereferenced only here, after the three checks above have shown that they are
    // set. A failed QCOMPARE returns from the function, so an empty one is not reached.
    if (tokensKept) {
        QVERIFY(*u.alidriveToken == ali());
        QVERIFY(*u.baiduPanToken == baidu());
        QVERIFY(*u.biliToken == bili());
    }
}

void UserDataEntityTest::mergeTextErrors()
{
    LogCapture log;
    UserDataEntity_c u = signedIn();
    // The text breaks off inside the password string, so parsing fails before there is any value
    // to merge. The log must tell of the failure once, under the store's logger name, without
    // quoting the input.
    QVERIFY(!UserDataEntity_c::cFromJsonStr(uR"({"name":"x","passwd":"hunter22)"_qs, u));
    QVERIFY(u == signedIn());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), 1);
    QCOMPARE(log.records.first().loggerName, u"UserStore"_qs);
    QVERIFY(!log.containsText(u"hunter22"_qs));

    // a refused merge changes nothing, however far it got before the bad value
    for (const QString &refused : {uR"({"uid":8,"name":5})"_qs, uR"({"uid":8,"passwd":"n3w","level":"high"})"_qs,
                                   uR"({"name":"x","has_tag_qq":true,"createLyricNum":1.5})"_qs,
                                   uR"({"icon":"{\"type\":\"local\"}a.jpg","sex":[1]})"_qs}) {
        // Each text puts a good value before the bad one. With {"uid":8,"name":5}, a merge that
        // wrote straight into u would leave uid at 8 before failing on name. The text form reports
        // the refusal as false and the JSON form by throwing, and both must leave u as it was.
        QVERIFY(!UserDataEntity_c::cFromJsonStr(refused, u));
        QVERIFY2(u == signedIn(), qPrintable(refused));
        QVERIFY_THROWS_EXCEPTION(std::exception, UserDataEntity_c::cFromJson(JsonHelper::parse(refused), u));
        QVERIFY(u == signedIn());
    }
    // A record with a single key is accepted, so the refusals above come from the bad values and
    // not from the missing keys.
    QVERIFY(UserDataEntity_c::cFromJsonStr(uR"({"motto":"hi"})"_qs, u));
    QCOMPARE(u.motto, u"hi"_qs);
}

void UserDataEntityTest::tokenAsTextOrObject()
{
    const Json asObject {{"token_alidrive", ali().toJson()}, {"token_bili", bili().toJson()}};
    // dump() turns each token into text, which then becomes a JSON string inside the outer object.
    // This is the form toJson() writes.
    const Json asText {
        {"token_alidrive", JsonHelper::dump(ali().toJson())}, {"token_bili", JsonHelper::dump(bili().toJson())}};
    const auto a = UserDataEntity_c::fromJson(asObject);
    const auto b = UserDataEntity_c::fromJson(asText);
    QVERIFY(a.alidriveToken && b.alidriveToken && *a.alidriveToken == *b.alidriveToken);
    QVERIFY(a.biliToken && *a.biliToken == *b.biliToken);
    // empty text, null and other types are no token
    for (const Json &v : {Json(""), Json(nullptr), Json(5)})
        QVERIFY(!UserDataEntity_c::fromJson(Json {{"token_alidrive", v}}).alidriveToken);
}

void UserDataEntityTest::storedTextHidesCredentials()
{
    const UserDataEntity_c u = signedIn();
    const QString stored = u.toStoredStr().value();
    QVERIFY(DataProtection::isProtected(stored));
    // The name is in the list too: the whole record has to be unreadable in the stored text, not
    // just its passwords and tokens.
    for (const char *secret : {"Pa55-w0rd", "ALI-ACCESS-7f3a", "ALI-REFRESH-99", "PAN-ACCESS-5c", "PAN-REFRESH-6d",
             "BILI-REFRESH-1", "BILI-SESS-42", "小明"})
        QVERIFY2(!stored.contains(QString::fromUtf8(secret)), secret);

    // Starts from the defaults, so equality with u shows that every compared field came out of the
    // stored text.
    UserDataEntity_c back;
    QVERIFY(UserDataEntity_c::cFromStoredStr(stored, back));
    QVERIFY(back == u);

    // a plain JSON text stored by an older version is still read
    UserDataEntity_c legacy;
    QVERIFY(UserDataEntity_c::cFromStoredStr(JsonHelper::dump(u.toJson()), legacy));
    QVERIFY(legacy == u);

    // an altered stored text is refused without touching the record
    QString bad = stored;
    const qsizetype mid = bad.size() / 2;
    // An 'A' becomes 'B' and any other character becomes 'A', so the text is sure to change while
    // its length stays the same.
    bad[mid] = bad[mid] == u'A' ? u'B' : u'A';
    UserDataEntity_c untouched = signedIn();
    // Created only now, so the count of one below covers the altered text and none of the reads
    // before it.
    LogCapture log;
    QVERIFY(!UserDataEntity_c::cFromStoredStr(bad, untouched));
    QVERIFY(untouched == signedIn());
    QCOMPARE(log.count(MyLogLevel::SEVERE), 1);
}

void UserDataEntityTest::driveTokens()
{
    // The exact text pins the key order and the spelling reflushToken. Stored tokens carry that
    // key, so changing it would stop them from being read back.
    QCOMPARE(JsonHelper::dump(ali().toJson()),
        uR"({"type":"Bearer","accessToken":"ALI-ACCESS-7f3a","reflushToken":"ALI-REFRESH-99","expires":1700003600})"_qs);
    QCOMPARE(JsonHelper::dump(baidu().toJson()),
        uR"({"scope":"basic netdisk","accessToken":"PAN-ACCESS-5c","reflushToken":"PAN-REFRESH-6d","expires":1700007200})"_qs);
    QVERIFY(AliDriveToken_c::fromJsonStr(JsonHelper::dump(ali().toJson())) == ali());
    // One drive puts the type and a space before the access token, the other gives the bare token.
    // Without a type the first has no authorization at all, even when an access token is present.
    QCOMPARE(*ali().getAuthorization(), u"Bearer ALI-ACCESS-7f3a"_qs);
    QCOMPARE(*baidu().getAuthorization(), u"PAN-ACCESS-5c"_qs);

    const auto partial = AliDriveToken_c::fromJson(Json {{"accessToken", "x"}});
    QCOMPARE(partial.expires, 0);
    QVERIFY(partial.reflushToken.isEmpty());
    QVERIFY(!partial.getAuthorization()); // no type
    QVERIFY(!BaiduPanToken_c().getAuthorization());

    LogCapture log;
    // A broken text gives a default token instead of an exception. The array "[1]" below is valid
    // JSON but not an object and counts as the same failure, which makes two log records.
    const auto broken = BaiduPanToken_c::fromJsonStr(uR"({"accessToken":"PAN-SECRET-77)"_qs);
    QVERIFY(broken == BaiduPanToken_c());
    QVERIFY(AliDriveToken_c::fromJsonStr(u"[1]"_qs) == AliDriveToken_c());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), 2);
    QCOMPARE(log.records.first().loggerName, u"Global"_qs);
    QVERIFY(!log.containsText(u"PAN-SECRET"_qs));
}

void UserDataEntityTest::videoSiteToken()
{
    const BiliToken_c t = bili();
    QCOMPARE(t.token, u"BILI-REFRESH-1"_qs);
    QCOMPARE(t.cookies.size(), 2);
    // The cookies are joined with "; " in their given order, as a Cookie header needs them,
    // without their domain and path.
    QCOMPARE(*t.getCookieStr(), u"SESSDATA=BILI-SESS-42; bili_jct=ab12"_qs);
    const Json j = t.toJson();
    QCOMPARE(j["cookies"].size(), 2u);
    QVERIFY(BiliToken_c::fromJson(j) == t);

    LogCapture log;
    // Of the three entries, 7 is not a string and "=novalue" has no name. Both are logged and
    // skipped, and the good cookie stays, so one bad entry does not cost the whole token.
    const auto partly = BiliToken_c::fromJson(Json::parse(R"({"cookies":["a=1",7,"=novalue"]})"));
    QCOMPARE(*partly.getCookieStr(), u"a=1"_qs);
    QVERIFY(partly.token.isEmpty());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"Cookie.fromSetCookieValue 失败"_qs), 2);
    // A cookies value that is not an array gives no cookies, even if its text would be a valid
    // cookie.
    QVERIFY(BiliToken_c::fromJson(Json {{"cookies", "a=1"}}).cookies.isEmpty());
    const auto broken = BiliToken_c::fromJsonStr(u"not json BILI-SESS-42"_qs);
    QVERIFY(!broken.getCookieStr());
    QVERIFY(!log.containsText(u"BILI-SESS-42"_qs));
}

WVN_TEST_MAIN(UserDataEntityTest)
#include "user_data_entity_test.moc"
