#include "fakes/fake_video_site.h"

namespace {

FakeReply siteAnswer(const Json *data)
{
    Json body = Json::object();
    body["code"] = data ? 0 : -404;
    body["message"] = data ? "0" : "啥都木有";
    if (data)
        body["data"] = *data;
    return FakeReply::json(body);
}

qint64 queryInt(const FakeRequest &r, const char *name)
{
    return r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toLongLong();
}

} // namespace

FakeVideoSite::FakeVideoSite(FakeService &service)
    : m_service(service)
{
    service.on(pageListPath, [this](const FakeRequest &r) {
        const QString bvid = r.query.queryItemValue(QStringLiteral("bvid"), QUrl::FullyDecoded);
        const auto it = pages.constFind(bvid);
        if (it == pages.cend())
            return siteAnswer(nullptr);
        Json list = Json::array();
        for (const Page &p : *it) {
            Json item = Json::object();
            item["cid"] = p.cid;
            item["page"] = p.page;
            item["part"] = "P" + std::to_string(p.page);
            list.push_back(item);
        }
        return siteAnswer(&list);
    });
    service.on(playUrlPath, [this](const FakeRequest &r) {
        const auto it = playData.constFind(queryInt(r, "cid"));
        if (queryInt(r, "fnval") != 80 || r.query.queryItemValue(QStringLiteral("bvid")).isEmpty())
            return siteAnswer(nullptr);
        return siteAnswer(it == playData.cend() ? nullptr : &*it);
    });
    service.on(audioUrlPath, [this](const FakeRequest &r) {
        const auto it = audioData.constFind(queryInt(r, "sid"));
        return siteAnswer(it == audioData.cend() ? nullptr : &*it);
    });
}

Json FakeVideoSite::dashData(const QList<qint64> &bandwidths, qint64 deadline, double seconds)
{
    Json audio = Json::array();
    for (qint64 bw : bandwidths) {
        Json item = Json::object();
        item["baseUrl"] = "https://upos.example.test/a" + std::to_string(bw) + ".m4s?deadline="
            + std::to_string(deadline) + "&os=fake";
        item["bandwidth"] = bw;
        audio.push_back(item);
    }
    Json video = Json::object();
    video["baseUrl"] = "https://upos.example.test/v.m4s?deadline=" + std::to_string(deadline);
    video["bandwidth"] = 800000;
    video["height"] = 720;
    video["width"] = 1280;
    video["frameRate"] = "29.970";
    Json dash = Json::object();
    dash["duration"] = seconds;
    dash["audio"] = audio;
    dash["video"] = Json::array({video});
    Json data = Json::object();
    data["timelength"] = qint64(seconds * 1000);
    data["dash"] = dash;
    return data;
}
