// test-label: records
#include "entity/webdav_entity.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

namespace {
// Serves as the expected output of toString() and as the input read back, so key order and number
// formats have to match exactly. The appinfo value is itself text: a JSON head followed by the
// source x.
const char kConnectionText[]
    = R"({"id":12,"uid":7,"access":200,"state":200,"name":"家里的 NAS","depict":"","link":"https://nas.local/dav","username":"me","passwd":"DAV-PASS-1","selfSignedCertPEM":"","appinfo":"{\"type\":\"link\"}x","created_time":0,"lasted_time":1700000000000})";
}

class WebdavEntityTest : public QObject {
    Q_OBJECT
private slots:
    void connectionRecord();
    void locator();
};

void WebdavEntityTest::connectionRecord()
{
    WebdavEntity_c w;
    w.id = 12;
    w.uid = 7;
    w.access = 200;
    w.state = 200;
    w.name = u"家里的 NAS"_qs;
    w.link = u"https://nas.local/dav"_qs;
    w.username = u"me"_qs;
    w.passwd = u"DAV-PASS-1"_qs;
    w.appinfo = MySrc_c<WebdavAppInfo_c>(u"x"_qs, WebdavAppInfo_c(MySrcType_e::UrlLink));
    w.lasted_time = 1700000000000;
    const QString text = w.toString();
    QCOMPARE(text, QString::fromUtf8(kConnectionText));
    QVERIFY(WebdavEntity_c::fromJsonStr(text) == w);

    // An empty object is valid and gives the defaults. It is read before the log capture starts.
    const auto sparse = WebdavEntity_c::fromJson(Json::object());
    QCOMPARE(sparse.id, -1);
    QVERIFY(sparse.name.isEmpty());
    QCOMPARE(sparse.created_time, 0);
    QVERIFY(sparse.appinfo.toString().isEmpty());

    LogCapture log;
    const auto bad = WebdavEntity_c::fromJsonStr(uR"({"passwd":"DAV-PASS-2)"_qs);
    QVERIFY(bad == WebdavEntity_c());
    // The id is text where a number is expected. That one field discards the whole record, so the
    // password is not kept either. Together with the cut-off text above, this makes two log
    // records.
    const QString wrongType = uR"({"id":"12","passwd":"DAV-PASS-3"})"_qs;
    QVERIFY(WebdavEntity_c::fromJsonStr(wrongType) == WebdavEntity_c());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), 2);
    QCOMPARE(log.records.first().loggerName, u"WebdavStore"_qs);
    QVERIFY(!log.containsText(u"DAV-PASS"_qs));
}

void WebdavEntityTest::locator()
{
    // The path contains braces, so a reader that ended the JSON head at the first closing brace
    // would cut it inside "a{b}". The source 12 begins only after the brace that closes the
    // object.
    const WebdavSrc_c src(u"12"_qs, WebdavSrcInfo_c(MySrcType_e::MyId, u"/音乐/a{b}.mp3"_qs));
    const QString text = uR"({"type":"myid","path":"/音乐/a{b}.mp3"}12)"_qs;
    QCOMPARE(src.toString(), text);
    const auto back = WebdavSrc_c::fromString(src.toString());
    QVERIFY(back == src);
    QCOMPARE(back.info->path, u"/音乐/a{b}.mp3"_qs);
    // no path reads as the empty path; an unknown kind keeps the whole text
    const QString noPath = uR"({"type":"myid"}3)"_qs;
    QCOMPARE(WebdavSrc_c::fromString(noPath).info->path, QString());
    const QString unknown = uR"({"type":"nas","path":"/a"}3)"_qs;
    QCOMPARE(WebdavSrc_c::fromString(unknown).src, unknown);
    // Same source and kind but another path: the info takes part in the comparison.
    QVERIFY(!(src == WebdavSrc_c(u"12"_qs, WebdavSrcInfo_c(MySrcType_e::MyId, u"/b.mp3"_qs))));
}

WVN_TEST_MAIN(WebdavEntityTest)
#include "webdav_entity_test.moc"
