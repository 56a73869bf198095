/*
 * Answers a video site's HTTP calls from data that a test puts in public fields. The constructor
 * registers a handler for each path on the FakeService, and a handler reads the fields when its
 * request arrives, so a test may change them between two requests. siteAnswer wraps most answers,
 * pageOf cuts lists into pages, and signed calls must pass signatureValid before their handler
 * looks at anything else. The handlers keep a pointer to the object, so it must outlive the last
 * request to the service. Clients find the fake through environment variables, which
 * pointBasesHere sets and clearBases removes.
 */
#include "fakes/fake_video_site.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

// The pointer decides the outcome: with data the code is 0 and the `code` argument is ignored;
// with null the body carries `code` and has no "data" key at all, so a client can test for the
// key.
FakeReply siteAnswer(const Json *data, int code = -404)
{
    Json body = Json::object();
    body["code"] = data ? 0 : code;
    body["message"] = data ? "0" : "啥都木有";
    if (data)
        body["data"] = *data;
    return FakeReply::json(body);
}

// Takes its own copy, so the address passed on stays valid until siteAnswer has copied the value
// into the body.
FakeReply siteData(Json data)
{
    return siteAnswer(&data);
}

// A missing item gives an empty string, the same as an item sent with no value.
QString queryText(const FakeRequest &r, const char *name)
{
    return r.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Missing or non-numeric text becomes 0, so a request without a page number asks for page 0, which
// pageOf answers with an empty list.
qint64 queryInt(const FakeRequest &r, const char *name)
{
    return queryText(r, name).toLongLong();
}

// Items of page `page` (from 1) of `size` each.
Json pageOf(const QList<Json> &items, qint64 page, qint64 size, bool repeat = false)
{
    // With 5 items and size 2, page 3 holds the fifth item alone and page 4 is empty. With
    // `repeat`, page 4 starts at 6, past the end, so it becomes page 5 / 2 = 2 and sends the third
    // and fourth items again. A list shorter than one page has no full page to repeat and stays
    // empty past its end.
    Json out = Json::array();
    if (page < 1 || size < 1)
        return out;
    // past the end, a site that keeps its pages full sends its last full page again
    if (repeat && (page - 1) * size >= items.size() && items.size() >= size)
        page = items.size() / size;
    for (qint64 i = (page - 1) * size; i < qMin<qint64>(items.size(), page * size); ++i)
        out.push_back(items[i]);
    return out;
}

FakeReply refused()
{
    return siteAnswer(nullptr, -403);
}

} // namespace

// Works on the target as sent, still encoded, because the digest covers those exact characters;
// decoding and rebuilding the query could change them.
bool FakeVideoSite::signatureValid(const FakeRequest &r)
{
    const qsizetype q = r.target.indexOf(u'?');
    if (q < 0)
        return false;
    const QString query = r.target.mid(q + 1);
    // w_rid has to be the last item: whatever follows it is taken as part of the digest and fails
    // the comparison. The leading "&" also means that something must come before it.
    const qsizetype at = query.lastIndexOf(QLatin1String("&w_rid="));
    if (at < 0)
        return false;
    const QString signedPart = query.left(at);
    // 7 is the length of "&w_rid=".
    const QString rid = query.mid(at + 7);
    const QByteArray md5 = QCryptographicHash::hash((signedPart + QLatin1String(mixinKey)).toUtf8(),
                                                    QCryptographicHash::Md5).toHex();
    // toHex gives lower-case digits, so a digest in upper case does not match.
    if (rid.toLatin1() != md5)
        return false;
    QStringList keys;
    for (const QString &pair : signedPart.split(u'&'))
        keys << pair.section(u'=', 0, 0);
    QStringList sorted = keys;
    sorted.sort();
    // The names must already be in ascending order: "mid=7&wts=100" passes, while "wts=100&mid=7"
    // is refused even when its digest is right.
    return keys == sorted && keys.contains(QStringLiteral("wts"));
}

// The variables belong to the whole process and stay set after this object is gone, until
// clearBases. A client must read them after this call to reach the fake.
void FakeVideoSite::pointBasesHere() const
{
    for (const char *name : {"WAVENEST_BILI_API_BASE", "WAVENEST_BILI_WWW_BASE", "WAVENEST_BILI_LOGIN_BASE",
                             "WAVENEST_BILI_SPACE_BASE"})
        qputenv(name, m_service.baseUrl().toUtf8());
}

void FakeVideoSite::clearBases()
{
    for (const char *name : {"WAVENEST_BILI_API_BASE", "WAVENEST_BILI_WWW_BASE", "WAVENEST_BILI_LOGIN_BASE",
                             "WAVENEST_BILI_SPACE_BASE"})
        qunsetenv(name);
}

// Handlers capture `this` and run later, from the service. Helper lambdas that are local to the
// constructor are captured by value, since they no longer exist by then.
FakeVideoSite::FakeVideoSite(FakeService &service)
    : m_service(service)
{
    // ---- play
    service.on(pageListPath, [this](const FakeRequest &r) {
        const auto it = pages.constFind(queryText(r, "bvid"));
        // An unknown video gets -404, while a known one with no pages gets code 0 and an empty
        // list.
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
        // The request has to ask for fnval 80 and name a bvid, or it gets -404 even when the cid
        // is known. The bvid is not compared with the cid.
        if (queryInt(r, "fnval") != 80 || r.query.queryItemValue(QStringLiteral("bvid")).isEmpty())
            return siteAnswer(nullptr);
        return siteAnswer(it == playData.cend() ? nullptr : &*it);
    });
    service.on(audioUrlPath, [this](const FakeRequest &r) {
        // The song number is compared as a number here but as text in the track info below: "007"
        // finds 7 here and would not there.
        const auto it = audioData.constFind(queryInt(r, "sid"));
        return siteAnswer(it == audioData.cend() ? nullptr : &*it);
    });

    // ---- navigation keys, cookies
    const auto nav = [this](const FakeRequest &) {
        Json data = Json::object();
        data["isLogin"] = false;
        if (navHasKeys) {
            // The keys are not sent as fields of their own: each is the file name in an image URL,
            // between the last slash and ".png".
            Json img = Json::object();
            img["img_url"] = "https://i0.hdslb.test/bfs/wbi/" + std::string(imgKey) + ".png";
            img["sub_url"] = "https://i0.hdslb.test/bfs/wbi/" + std::string(subKey) + ".png";
            data["wbi_img"] = img;
        }
        Json body = Json::object();
        // The keys come along with an error code, so a client that stops at a non-zero code never
        // gets them.
        body["code"] = -101; // not signed in, as the site answers a guest
        body["data"] = data;
        return FakeReply::json(body);
    };
    service.on(navPath, [this, nav](const FakeRequest &r) {
        return navOldOnly ? FakeReply::html(500, "down") : nav(r);
    });
    service.on(navOldPath, nav);
    service.on(QStringLiteral("/"), [this](const FakeRequest &) {
        FakeReply reply = FakeReply::html(200, "<html>main site</html>");
        // withHeader appends and does not replace, so several cookies stay separate header lines.
        for (const QByteArray &line : rootCookies)
            reply.withHeader("Set-Cookie", line);
        return reply;
    });

    // ---- videos and search
    service.on(viewPath, [this](const FakeRequest &r) {
        const auto it = views.constFind(queryText(r, "bvid"));
        return siteAnswer(it == views.cend() ? nullptr : &*it);
    });
    service.on(audioInfoPath, [this](const FakeRequest &r) {
        const auto it = audioInfos.constFind(queryText(r, "sid"));
        return siteAnswer(it == audioInfos.cend() ? nullptr : &*it);
    });
    service.on(searchPath, [this](const FakeRequest &r) {
        if (!signatureValid(r)) {
            // signatureValid is static and cannot count, so each signed handler adds its own
            // refusal.
            ++refusedSignatures;
            return refused();
        }
        Json data = Json::object();
        // Set before the loop, so a search without hits still has an empty "result" array. The
        // search words are not looked at.
        data["result"] = Json::array();
        for (const Json &item : std::as_const(searchResults))
            data["result"].push_back(item);
        return siteData(data);
    });

    // ---- favourites
    service.on(favFoldersPath, [this](const FakeRequest &r) {
        const auto it = starFolders.constFind(queryText(r, "up_mid"));
        return siteAnswer(it == starFolders.cend() ? nullptr : &*it);
    });
    service.on(favInfoPath, [this](const FakeRequest &r) {
        const auto it = starFolderInfos.constFind(queryText(r, "media_id"));
        return siteAnswer(it == starFolderInfos.cend() ? nullptr : &*it);
    });
    service.on(favListPath, [this](const FakeRequest &r) {
        const qint64 page = queryInt(r, "pn");
        // A failing page returns before the hook, so beforePage does not run for it.
        if (failStarPages.contains(page))
            return FakeReply::html(500, "busy");
        if (beforePage)
            beforePage(r.path, page);
        // Built after the hook, so a change that beforePage makes to the list already shows in
        // this page.
        Json data = Json::object();
        data["medias"] = pageOf(starMedias, page, queryInt(r, "ps"), pagesRepeat);
        // Counts the real entries even when pagesRepeat is on: with 5 entries and ps 2, page 2
        // says true (4 < 5), page 3 says false (6 < 5), and so does a repeated page 4.
        data["has_more"] = page * queryInt(r, "ps") < starMedias.size();
        return siteData(data);
    });

    // ---- an uploader
    service.on(upInfoPath, [this](const FakeRequest &r) {
        if (!signatureValid(r)) {
            ++refusedSignatures;
            return refused();
        }
        const auto it = upInfos.constFind(queryInt(r, "mid"));
        return siteAnswer(it == upInfos.cend() ? nullptr : &*it);
    });
    service.on(upFoldersPath, [this](const FakeRequest &r) {
        const qint64 page = queryInt(r, "page_num");
        const qint64 size = queryInt(r, "page_size");
        // one list of folders, series before seasons, cut into pages
        QList<std::pair<bool, Json>> all;
        // The flag remembers which of the two answer lists an entry goes back to after the cut.
        for (const Json &m : std::as_const(upSeries))
            all.append(std::pair<bool, Json>(true, m));
        for (const Json &m : std::as_const(upSeasons))
            all.append(std::pair<bool, Json>(false, m));
        Json series = Json::array();
        Json seasons = Json::array();
        // With 3 series, 2 seasons and size 2, page 1 has two series, page 2 one series and one
        // season, page 3 one season. The test for page >= 1 keeps the index from going negative.
        // pagesRepeat has no effect here.
        for (qint64 i = (page - 1) * size; page >= 1 && i < qMin<qint64>(all.size(), page * size); ++i) {
            Json item = Json::object();
            item["meta"] = all[i].second;
            (all[i].first ? series : seasons).push_back(item);
        }
        Json paging = Json::object();
        paging["page_num"] = page;
        paging["page_size"] = size;
        paging["total"] = upFolderTotal.value_or(all.size());
        Json lists = Json::object();
        lists["page"] = paging;
        lists["series_list"] = series;
        lists["seasons_list"] = seasons;
        Json data = Json::object();
        data["items_lists"] = lists;
        return siteData(data);
    });
    // Seasons and series share one list and differ in the names of their paging items, which the
    // callers pass in. The order is signature, failing page, hook, then data, so a refused or
    // failing request never runs the hook.
    const auto archivesAnswer = [this](const FakeRequest &r, const char *pageKey, const char *sizeKey) {
        if (!signatureValid(r)) {
            ++refusedSignatures;
            return refused();
        }
        const qint64 page = queryInt(r, pageKey);
        if (failArchivePages.contains(page))
            return FakeReply::html(500, "busy");
        if (beforePage)
            beforePage(r.path, page);
        Json paging = Json::object();
        // A test can report a total that differs from the list, to see how a client copes with a
        // count it never reaches.
        paging["total"] = archivesTotal.value_or(archives.size());
        Json data = Json::object();
        data["archives"] = pageOf(archives, page, queryInt(r, sizeKey), pagesRepeat);
        data["page"] = paging;
        return siteData(data);
    };
    service.on(seasonPath, [archivesAnswer](const FakeRequest &r) { return archivesAnswer(r, "page_num", "page_size"); });
    service.on(seriesPath, [archivesAnswer](const FakeRequest &r) { return archivesAnswer(r, "pn", "ps"); });
    service.on(upVideosPath, [this](const FakeRequest &r) {
        if (!signatureValid(r)) {
            ++refusedSignatures;
            return refused();
        }
        // This list has no failing pages; the hook runs straight after the signature check.
        const qint64 page = queryInt(r, "pn");
        if (beforePage)
            beforePage(r.path, page);
        Json paging = Json::object();
        paging["pn"] = page;
        paging["ps"] = queryInt(r, "ps");
        paging["count"] = upVideoCount.value_or(upVideos.size());
        Json list = Json::object();
        list["vlist"] = pageOf(upVideos, page, queryInt(r, "ps"), pagesRepeat);
        Json data = Json::object();
        data["list"] = list;
        data["page"] = paging;
        return siteData(data);
    });

    // ---- the account and QR sign-in
    service.on(accountPath, [this](const FakeRequest &r) {
        // The cookie's presence is enough; its value is not compared with anything.
        if (!account || !r.header("Cookie").contains("SESSDATA="))
            return siteAnswer(nullptr, -101);
        return siteAnswer(&*account);
    });
    service.on(qrGeneratePath, [this](const FakeRequest &) {
        // A failed request uses up no key: with 2 failures set, the third request is the first to
        // succeed and gets "qr-key-1".
        if (qrGenerateFailures > 0) {
            --qrGenerateFailures;
            return FakeReply::html(502, "bad gateway");
        }
        ++qrGenerated;
        Json data = Json::object();
        data["url"] = "https://passport.example.test/h5-app/passport/login/scan?qrcode_key=qr-key-"
                      + std::to_string(qrGenerated);
        data["qrcode_key"] = "qr-key-" + std::to_string(qrGenerated);
        return siteData(data);
    });
    service.on(qrPollPath, [this](const FakeRequest &) {
        if (qrPolls.isEmpty())
            return siteAnswer(nullptr);
        // Two entries A and B answer A, B, B, B: the last is read without being removed. The poll
        // is copied because takeFirst removes it from the list. The key in the request is not
        // looked at.
        const QrPoll poll = qrPolls.size() > 1 ? qrPolls.takeFirst() : qrPolls.first();
        Json data = Json::object();
        data["url"] = "";
        data["refresh_token"] = poll.refreshToken ? JsonHelper::toStd(*poll.refreshToken) : std::string();
        // Without a token the key is left out altogether, which differs from a token that is set
        // but empty.
        if (!poll.refreshToken)
            data.erase("refresh_token");
        data["timestamp"] = 0;
        // The sign-in state is this inner code; the outer one stays 0 for every scripted poll.
        data["code"] = poll.code;
        data["message"] = "";
        FakeReply reply = siteData(data);
        for (const QByteArray &line : poll.setCookies)
            reply.withHeader("Set-Cookie", line);
        return reply;
    });
}

// Keeps the bandwidths in the order given, without sorting, so the caller must pass the best
// first. An empty list gives an empty "audio" array beside the one video stream.
Json FakeVideoSite::dashData(const QList<qint64> &bandwidths, qint64 deadline, double seconds,
                             const QString &streamBase)
{
    const std::string base = JsonHelper::toStd(streamBase);
    Json audio = Json::array();
    for (qint64 bw : bandwidths) {
        Json item = Json::object();
        item["baseUrl"] = base + "/a" + std::to_string(bw) + ".m4s?deadline=" + std::to_string(deadline) + "&os=fake";
        item["bandwidth"] = bw;
        audio.push_back(item);
    }
    Json video = Json::object();
    video["baseUrl"] = base + "/v.m4s?deadline=" + std::to_string(deadline);
    video["bandwidth"] = 800000;
    video["height"] = 720;
    video["width"] = 1280;
    video["frameRate"] = "29.970";
    Json dash = Json::object();
    dash["duration"] = seconds;
    dash["audio"] = audio;
    dash["video"] = Json::array({video});
    Json data = Json::object();
    // The same length in whole milliseconds, the fraction cut off: 12.5 seconds gives 12500.
    data["timelength"] = qint64(seconds * 1000);
    data["dash"] = dash;
    return data;
}
