// Locator text forms, reading JSON, the natural order of names, and the cost of a log record.
#include "quillon/util/global_util.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/src.h"
#include "quillon/util/log_redact.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QStringList locatorTexts(int n)
{
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        switch (i % 3) {
        case 0: out << QStringLiteral(R"({"type":"local"}D:/音乐/歌手 %1/晴天 %1.mp3)").arg(i); break;
        case 1: out << QStringLiteral(R"({"type":"link"}https://example.com/a/%1.flac?x=1)").arg(i); break;
        default: out << QStringLiteral("C:/music/plain %1.mp3").arg(i); break;
        }
    }
    return out;
}

void BM_LocatorParse(benchmark::State &state)
{
    const auto texts = locatorTexts(100000);
    for (auto _ : state) {
        for (const auto &t : texts) {
            auto s = MySrcPlain_c::fromString(t);
            benchmark::DoNotOptimize(s.src);
        }
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_LocatorParse)->Unit(benchmark::kMillisecond);

void BM_LocatorWrite(benchmark::State &state)
{
    const auto texts = locatorTexts(100000);
    QList<MySrcPlain_c> locs;
    for (const auto &t : texts)
        locs << MySrcPlain_c::fromString(t);
    for (auto _ : state) {
        for (const auto &l : locs) {
            // a fresh locator each time: measures building the text, not the cache
            MySrcPlain_c c(l.src, std::make_shared<MySrcInfo_c>(l.info->type));
            benchmark::DoNotOptimize(c.toString());
        }
    }
    state.SetItemsProcessed(state.iterations() * locs.size());
}
BENCHMARK(BM_LocatorWrite)->Unit(benchmark::kMillisecond);

// A reply of 10,000 list rows, a few levels deep, as the service sends them.
QByteArray replyText()
{
    Json rows = Json::array();
    for (int i = 0; i < 10000; ++i) {
        Json row = Json::object();
        row["pid"] = 1000000 + i;
        row["name"] = "歌单 " + std::to_string(i);
        row["icon"] = R"({"type":"link"}https://example.com/c/)" + std::to_string(i) + ".jpg";
        row["tags"] = Json::array({"流行", "华语", i});
        row["owner"] = Json{{"uid", i}, {"name", "用户"}, {"level", Json{{"v", 3}, {"exp", 0.5}}}};
        rows.push_back(std::move(row));
    }
    return JsonHelper::dumpUtf8(Json{{"code", 200}, {"data", {{"list", rows}}}, {"tip", ""}});
}

// The helper refuses deep nesting while it reads; beside nlohmann's own reader.
void BM_JsonParseHelper(benchmark::State &state)
{
    const QByteArray text = replyText();
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonHelper::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_JsonParseHelper)->Unit(benchmark::kMillisecond);

void BM_JsonParseReference(benchmark::State &state)
{
    const QByteArray text = replyText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text.constBegin(), text.constEnd()));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_JsonParseReference)->Unit(benchmark::kMillisecond);

// An object of n members: the helper appends them, the ordered map's own reader
// inserts each by a search of the members before it.
QByteArray wideObject(int n)
{
    QByteArray text = "{";
    for (int i = 0; i < n; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + "}";
}

void BM_JsonWideObjectHelper(benchmark::State &state)
{
    const QByteArray text = wideObject(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonHelper::parse(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonWideObjectHelper)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity()->Unit(benchmark::kMillisecond);

void BM_JsonWideObjectReference(benchmark::State &state)
{
    const QByteArray text = wideObject(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text.constBegin(), text.constEnd()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonWideObjectReference)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity()->Unit(benchmark::kMillisecond);

QStringList mixedNames(int n)
{
    static const QStringList han{"周杰伦", "晴天", "陈奕迅", "十年", "林俊杰", "江南", "王菲", "红豆", "邓紫棋", "光年之外"};
    static const QStringList latin{"Beyond", "Track", "Adele", "hello", "Zz top", "Queen", "abba", "Coldplay"};
    QStringList out;
    out.reserve(n);
    quint32 x = 12345;
    auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    for (int i = 0; i < n; ++i) {
        const bool zh = next() % 2;
        const QString a = zh ? han[next() % han.size()] : latin[next() % latin.size()];
        const QString b = zh ? latin[next() % latin.size()] : han[next() % han.size()];
        out << QStringLiteral("%1 - %2 %3.mp3").arg(a, b).arg(next() % 300);
    }
    return out;
}

void BM_NaturalSort10k(benchmark::State &state)
{
    const auto names = mixedNames(10000);
    std::function<QString(const QString &)> self = [](const QString &s) { return s; };
    MyGlobalUtil_c::sortNatural(names, self); // fills the pinyin table once, as a running program has
    for (auto _ : state)
        benchmark::DoNotOptimize(MyGlobalUtil_c::sortNatural(names, self));
}
BENCHMARK(BM_NaturalSort10k)->Unit(benchmark::kMillisecond);

// Texts as the program logs them: most carry no credential at all.
QString logText(int kind)
{
    switch (kind) {
    case 0: // a plain message
        return QStringLiteral("加载歌曲失败: /home/user/Music/周杰伦 - 晴天.flac (No such file or directory)");
    case 1: // a failed request: its headers as JSON text and its address
        return QStringLiteral(R"({"headers":"Referer: https://www.example.com/\nOrigin: https://www.example.com\n)"
                              R"(Host: api.example.com\nCookie: \nJwtUser: \nUser-Agent: TavrinMusic App\n)"
                              R"(ClientInfo: {\"name\":\"TavrinMusic\",\"version\":1700}\n",)"
                              R"("uri":"https://api.example.com/api/user/get/info?uid=7&access_token=abc.def-123"})");
    default: { // a reply envelope of about 4 KB with a token inside
        QString data = QStringLiteral(R"(4011; {"list":[)");
        for (int i = 0; i < 60; ++i)
            data += QStringLiteral(R"({"id":%1,"name":"歌曲 %1","src":"https://cdn.example.com/a/%1.mp3?t=1700"},)").arg(i);
        data += QStringLiteral(R"({"accessToken":"eyJhbGciOi.abc"}]}; 请求参数错误)");
        return data;
    }
    }
}

void BM_LogRedact(benchmark::State &state)
{
    const QString text = logText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LogRedact::apply(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LogRedact)->Arg(0)->Arg(1)->Arg(2)->ArgName("text");

// A whole record without the file writer: redaction, two JSON encodings, the listeners.
void BM_LogRecord(benchmark::State &state)
{
    const MyLogItem item(QStringLiteral("网络请求错误"), {logText(0), logText(int(state.range(0)))});
    const MyLogger log(QStringLiteral("MyNet_c"));
    for (auto _ : state)
        log.severe(item);
}
BENCHMARK(BM_LogRecord)->Arg(0)->Arg(1)->Arg(2)->ArgName("text");

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
