// test-label: net
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "platform/folders.h"
#include "quillon/util/net.h"
#include "quillon/util/response.h"

namespace {

// Selects how respWith fills the response. Text leaves the parsing to fromResp, while Json hands
// over a value that is already decoded; the two paths give different answers for the same list.
enum class Body { None, Text, Json, Bytes, NoResponse };

// The status is 200 in each response built here, so a row's outcome depends on the body alone.
MyNetResp respWith(Body kind, const QString &text)
{
    // A null pointer stands for a request that got no response at all. This differs from None,
    // where a response exists but its body stays as constructed.
    if (kind == Body::NoResponse)
        return nullptr;
    auto r = std::make_shared<MyNetResponse_c>();
    r->statusCode = 200;
    switch (kind) {
    case Body::Text: r->body = text; break;
    case Body::Json: r->body = JsonHelper::parse(text); break;
    case Body::Bytes: r->body = text.toUtf8(); break;
    default: break;
    }
    return r;
}

} // namespace

// Each slot pairs with a _data slot of the same name; Qt Test runs it once per row, and QFETCH
// reads the row's columns by name.
class ResponseTest : public QObject {
    Q_OBJECT
private slots:
    void fromResp_data();
    void fromResp();
    void isSuccess_data();
    void isSuccess();
    void messages_data();
    void messages();
};

void ResponseTest::fromResp_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("data"); // JSON text
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("logPrefix"); // empty: nothing logged
    // The real number keeps its form through parse and dump: 1.0 must not come back as 1.
    QTest::newRow("text envelope") << int(Body::Text) << "{\"code\":2000,\"data\":{\"a\":1.0},\"tip\":\"t\"}" << 2000
                                   << "{\"a\":1.0}" << "t" << "";
    QTest::newRow("decoded envelope") << int(Body::Json) << "{\"code\":4011,\"data\":[1]}" << 4011 << "[1]" << "" << "";
    // A missing data field reads as an empty object and a null tip as an empty text; neither
    // spoils the envelope.
    QTest::newRow("no data, null tip") << int(Body::Json) << "{\"code\":2000,\"tip\":null}" << 2000 << "{}" << "" << "";
    QTest::newRow("null data") << int(Body::Text) << "{\"code\":2000,\"data\":null}" << 2000 << "{}" << "" << "";
    // A missing code gives -1 without a log, and data is still kept. A code of the wrong kind,
    // further down, drops the data as well and logs.
    QTest::newRow("no code") << int(Body::Json) << "{\"data\":1}" << -1 << "1" << "" << "";
    // A decoded body that is not an object counts as success with an empty text as data. The same
    // kind of list sent as text fails, as the row "text of a list" shows.
    QTest::newRow("decoded list counts as success") << int(Body::Json) << "[1,2]" << 2000 << "\"\"" << "" << "";
    QTest::newRow("bytes count as success") << int(Body::Bytes) << "ID3..." << 2000 << "\"\"" << "" << "";
    QTest::newRow("no body counts as success") << int(Body::None) << "" << 2000 << "\"\"" << "" << "";
    QTest::newRow("no response") << int(Body::NoResponse) << "" << -1 << "\"\"" << "" << "";
    QTest::newRow("html text") << int(Body::Text) << "<html>404</html>" << -1 << "\"\"" << "" << "Json解析错误";
    QTest::newRow("text of a list") << int(Body::Text) << "[1]" << -1 << "\"\"" << "" << "Json解析错误";
    QTest::newRow("code of the wrong kind") << int(Body::Json) << "{\"code\":\"2000\"}" << -1 << "\"\"" << ""
                                            << "resp 解析错误";
    // The fraction is refused, not cut down to 2000.
    QTest::newRow("real code") << int(Body::Text) << "{\"code\":2000.5}" << -1 << "\"\"" << "" << "resp 解析错误";
    // a code past the integer range is no code, never the success it would be cut down to
    QTest::newRow("code 2^32 + 2000") << int(Body::Json) << "{\"code\":4294969296}" << -1 << "\"\"" << ""
                                      << "resp 解析错误";
    // 9223372036854777808 is one step past the signed 64-bit range and more, yet its low 32 bits
    // are 2000, so a plain narrowing would report success.
    QTest::newRow("code 2^63 + 2000") << int(Body::Text) << "{\"code\":9223372036854777808}" << -1 << "\"\"" << ""
                                      << "resp 解析错误";
    QTest::newRow("code -2^32 + 2000") << int(Body::Json) << "{\"code\":-4294965296}" << -1 << "\"\"" << ""
                                       << "resp 解析错误";
    // One bad field voids the whole envelope: the valid 2000 becomes -1.
    QTest::newRow("tip of the wrong kind") << int(Body::Json) << "{\"code\":2000,\"tip\":3}" << -1 << "\"\"" << ""
                                           << "resp 解析错误";
}

void ResponseTest::fromResp()
{
    QFETCH(int, kind);
    QFETCH(QString, body);
    QFETCH(int, code);
    QFETCH(QString, data);
    QFETCH(QString, tip);
    QFETCH(QString, logPrefix);
    // Must exist before the first fromResp call, since that call does the parsing and writes the
    // log.
    LogCapture logs;
    MyNetResp resp = respWith(Body(kind), body);

    const auto env = MyResponse_c::fromResp(resp);
    QCOMPARE(env->code, code);
    // Comparing the dumped text keeps {}, "" and 1.0 apart.
    QCOMPARE(JsonHelper::dump(env->data), data);
    QCOMPARE(env->tip, tip);
    // True for -1 alone: 4011 is a failure reported by the service, not a reply that could not be
    // read.
    QCOMPARE(env->isFaild_external(), code == -1);
    // parsed once: the same envelope again, and a bad body logged once
    if (resp)
        QCOMPARE(MyResponse_c::fromResp(resp).get(), env.get());
    // Covers both fromResp calls above, so a second parse of the html row would give 2 records
    // here.
    QCOMPARE(logs.records.size(), logPrefix.isEmpty() ? 0 : 1);
    if (!logPrefix.isEmpty()) {
        QCOMPARE(logs.records.first().content.prefix, std::optional<QString>(logPrefix));
        QCOMPARE(logs.records.first().loggerName, QStringLiteral("MyNet_c"));
        QCOMPARE(logs.records.first().level, MyLogLevel::SEVERE);
    }
}

void ResponseTest::isSuccess_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("notEmpty");
    // 2777 is a success code like 2000, but an empty list does not satisfy isSuccess(true).
    QTest::newRow("2777, empty list, tip") << "{\"code\":2777,\"data\":[],\"tip\":\"t\"}" << true << false;
    QTest::newRow("no data") << "{\"code\":2000}" << true << false;
    // Emptiness is about containers, texts and missing data. Zero and false are values and pass.
    QTest::newRow("data 0") << "{\"code\":2000,\"data\":0}" << true << true;
    QTest::newRow("data 0.0") << "{\"code\":2000,\"data\":0.0}" << true << true;
    QTest::newRow("empty text") << "{\"code\":2000,\"data\":\"\"}" << true << false;
    QTest::newRow("text") << "{\"code\":2000,\"data\":\"x\"}" << true << true;
    QTest::newRow("false is a value") << "{\"code\":2000,\"data\":false}" << true << true;
    QTest::newRow("map") << "{\"code\":2777,\"data\":{\"a\":null}}" << true << true;
    // The code is decisive: having data does not turn 4000 into a success.
    QTest::newRow("failure code") << "{\"code\":4000,\"data\":[1]}" << false << false;
    QTest::newRow("no reply") << "<html>" << false << false;
}

void ResponseTest::isSuccess()
{
    QFETCH(QString, reply);
    QFETCH(bool, plain);
    QFETCH(bool, notEmpty);
    const MyResponse_c r = MyResponse_c::fromJsonStr(reply);
    QCOMPARE(r.isSuccess(), plain);
    QCOMPARE(r.isSuccess(true), notEmpty);
    QCOMPARE(r.isSuccess(false, true), plain);
}

void ResponseTest::messages_data()
{
    QTest::addColumn<bool>("ownTable"); // a call's table holding only 4010
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("ownTry"); // "<null>" when the call's table gives none
    QTest::addColumn<QString>("shown");
    // A listed code wins over the tip that came with it.
    QTest::newRow("listed code, any tip") << false << 4000 << "x" << "" << "请登录账号";
    QTest::newRow("HTTP status") << false << 503 << "" << "" << "服务正在维护中";
    QTest::newRow("unlisted with tip") << false << 9999 << "自定义" << "" << "自定义";
    QTest::newRow("unlisted without tip") << false << 9999 << "" << "" << "未知网络错误";
    // For 2777 an empty tip stays empty, where the unlisted 9999 falls back to the general error
    // text.
    QTest::newRow("2777 without tip shows nothing") << false << 2777 << "" << "" << "";
    QTest::newRow("1777 with tip") << false << 1777 << "t" << "" << "t";
    QTest::newRow("5777 shows its tip") << false << 5777 << "" << "" << "";
    QTest::newRow("7004 is in no table") << false << 7004 << "" << "" << "未知网络错误";
    QTest::newRow("own code") << true << 4010 << "tip" << "缺少" << "缺少";
    // The call's table has neither 404 nor a tip to pass on, so the lookup moves to the shared
    // table.
    QTest::newRow("own table misses 404") << true << 404 << "" << "<null>" << "请求不存在";
    QTest::newRow("own table passes the tip") << true << 4011 << "服务说" << "服务说" << "服务说";
    QTest::newRow("own table, 4777 keeps the empty tip") << true << 4777 << "" << "" << "";
}

void ResponseTest::messages()
{
    QFETCH(bool, ownTable);
    QFETCH(int, code);
    QFETCH(QString, tip);
    QFETCH(QString, ownTry);
    QFETCH(QString, shown);
    // Pins the size of the shared table; adding or removing an entry there means changing this
    // number.
    QCOMPARE(MyErrTipStr_c::shared().size(), 24);
    std::optional<MyErrTipStr_c> own;
    // In the other rows own stays empty, so errTipText gets no call table.
    if (ownTable) {
        own.emplace();
        own->addAll({{4010, QStringLiteral("缺少")}});
        // The marker separates "no answer" from an empty answer, which the 4777 row expects.
        QCOMPARE(own->tryGet(code, tip).value_or(QStringLiteral("<null>")), ownTry);
    }
    QCOMPARE(MyNet_c::errTipText(code, tip, own), shown);
}

WVN_TEST_MAIN(ResponseTest)
#include "response_test.moc"
