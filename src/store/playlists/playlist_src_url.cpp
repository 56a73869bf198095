// Play URLs of network sources: the music cloud, the drives and the video site.
#include "store/playlists/playlist_src_url.h"

#include "store/playlists/playlist_ports.h"

#include "entity/record_json.h"
#include "manager/bili_ids.h"
#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/response.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <exception>

namespace {

// A cached address is reused only with more than this many seconds left.
constexpr qint64 reuseMarginS = 60;
constexpr qint64 myIdTextLength = 73;
// Three hours, counted from the "t" parameter in the address.
constexpr qint64 myIdLifeS = 10800;
// Eight hours, counted from the moment the answer is read.
constexpr qint64 baiduPanLifeS = 28800;

// Addresses from outside answers are opened only over http or https. Nothing of the
// address is logged: it carries the drive's token.
bool isWebUrl(const QString &text, const QString &from)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https"))
        return true;
    EntityLog::playlistStore().warning(MyLogItem(QStringLiteral("mediaSrcToUrl"),
        {QStringLiteral("refused a play address that is not http(s)"), from}));
    return false;
}

// The integer of a query parameter of a URL; 0 when missing or not a number.
qint64 queryInteger(const QString &url, const QString &name)
{
    // The 0 matters to the cache: a deadline built on it lies far in the past, so such an address
    // is played once and asked for again next time.
    const QString value = QUrlQuery(QUrl(url)).queryItemValue(name);
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? n : 0;
}

// A number written as text does not count: 64000 is read, "64000" gives none.
std::optional<double> jsonNumber(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// Bytes of a stream of a bit rate over a duration; -1 when either is unknown.
qint64 streamSize(std::optional<double> bitsPerSecond, std::optional<double> seconds)
{
    // 128000 bits per second over 240 s make 30720000 bits, so 3840000 bytes; a fraction of a byte
    // is dropped.
    if (!bitsPerSecond || !seconds)
        return -1;
    return qint64(std::floor(*bitsPerSecond * *seconds / 8));
}

// A JSON null counts as missing. The pointer leads into obj, so the answer must be kept alive
// while it is used.
const Json *member(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> textMember(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    return v && v->is_string() ? std::optional<QString>(QString::fromStdString(v->get<std::string>())) : std::nullopt;
}

// (status 200 and a "data") of a video-site answer.
const Json *biliData(const MyNetResp &resp)
{
    // The result points into the reply, which the callers hold in a local for as long as they read
    // it. None leads them to the general failure message.
    if (!resp || resp->statusCode != 200 || !resp->json())
        return nullptr;
    return member(*resp->json(), "data");
}

// -1 stands for an unknown size or duration.
SongAudioSrc_c biliAudio(const QString &url, qint64 size, qint64 durationMs, MyAudioQuality_e quality)
{
    auto info = std::make_shared<SongAudioSrcInfo_c>(MySrcType_e::Bili, size, durationMs, quality);
    return SongAudioSrc_c(url, std::move(info));
}

} // namespace

PlayUrlResolver::PlayUrlResolver(const PlaylistStorePorts &ports)
    : m_ports(ports)
{
}

// Gives the cached or freshly resolved addresses of a source. The second value tells two empty
// results apart: false means that the source is disabled or could not be resolved, true that its
// kind is not one handled here.
QCoro::Task<PlayUrlResolver::Resolved> PlayUrlResolver::mediaSrcToUrl(SongAudioSrc_c source)
{
    const QString key = source.toString();
    if (const auto it = m_cache.constFind(key); it != m_cache.cend()) {
        // The deadline is in seconds, the clock in milliseconds. With a deadline of 1000, a
        // request at 939.5 has 60.5 s left and reuses the entry; at 940 exactly 60 are left, which
        // is not enough, and the source is resolved again.
        const double left = double(it->deadline) - double(Clock::get().nowMs()) / 1000;
        if (left > reuseMarginS)
            co_return Resolved{*it, true};
    }
    const AliveToken::Watch alive = m_alive.watch();
    Resolved result{std::nullopt, true};
    switch (source.info->type) {
    case MySrcType_e::Disable:
        co_return Resolved{std::nullopt, false};
    case MySrcType_e::MyId: {
        auto asking = resolveMyId(source);
        result = co_await asking;
        break;
    }
    case MySrcType_e::AliDrive: {
        auto asking = resolveAliDrive(source);
        result = co_await asking;
        break;
    }
    case MySrcType_e::BaiduPan: {
        auto asking = resolveBaiduPan(source);
        result = co_await asking;
        break;
    }
    case MySrcType_e::Bili: {
        auto asking = resolveBili(source);
        result = co_await asking;
        break;
    }
    // Other kinds leave with the initial result: no entry, but true.
    default:
        co_return result;
    }
    // The resolver may have been destroyed during the wait; its cache must not be touched then.
    if (!alive)
        co_return Resolved{std::nullopt, false};
    // Only successes are stored, so a failure is asked again at the next try. An expired entry is
    // replaced under the same key.
    if (result.first)
        m_cache.insert(key, *result.first);
    co_return result;
}

QCoro::Task<PlayUrlResolver::Resolved> PlayUrlResolver::resolveMyId(SongAudioSrc_c source)
{
    // A text of another length is refused before any request is made.
    if (source.src.size() != myIdTextLength)
        co_return Resolved{std::nullopt, false};
    Json query = Json::object();
    query["name"] = source.src;
    MyNetArgs args;
    args.queryParameters(std::move(query)).doErrTip(false);
    auto asking = WvnNetManager_c::to().myGet(QStringLiteral("/api/proxy/cloud/download/geturl"), false, args);
    const auto reply = MyResponse_c::fromResp(co_await asking);
    if (!reply->isSuccess(true))
        co_return Resolved{std::nullopt, false};
    const Json &data = reply->data;
    // The service may answer with the address itself or with an object that holds it as "url";
    // both are taken.
    const std::optional<QString> url = data.is_string() ? std::optional<QString>(JsonHelper::toText(data))
                                                        : textMember(data, "url");
    if (!url || !isWebUrl(*url, QStringLiteral("music cloud")))
        co_return Resolved{std::nullopt, false};
    SongSrcCacheValue_c entry;
    // A "t" of 1000000 gives a deadline of 1010800. Without one the sum lies long in the past and
    // the entry is not reused.
    entry.deadline = queryInteger(*url, QStringLiteral("t")) + myIdLifeS;
    // The info is cloned so that the address keeps what is known of the source, while later
    // changes to one do not reach the other.
    entry.audio.push_back(SongAudioSrc_c(*url, std::static_pointer_cast<SongAudioSrcInfo_c>(source.info->clone())));
    co_return Resolved{std::move(entry), true};
}

QCoro::Task<PlayUrlResolver::Resolved> PlayUrlResolver::resolveAliDrive(SongAudioSrc_c source)
{
    const QString fileId = source.src;
    const QString driveId = source.info->appInfo1.value_or(QString());
    // The drive wants both ids: the file's from the source text, the drive's from appInfo1.
    // Without either no request is made.
    if (fileId.isEmpty() || driveId.isEmpty())
        co_return Resolved{std::nullopt, false};
    auto authorizing = WvnNetManager_c::getAliDriveHeaders();
    const std::optional<MyHeaders> headers = co_await authorizing;
    if (!headers) {
        MyPopup::showSWinToast(QStringLiteral("请先绑定阿里云盘"));
        co_return Resolved{std::nullopt, false};
    }
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["file_id"] = fileId;
    // Asks for four hours, but the cache goes by the expiration in the answer, not by this wish.
    body["expire_sec"] = 14400;
    MyNetArgs args;
    args.header(*headers).data(std::move(body)).contentType(QStringLiteral("application/json"));
    auto asking = WvnNetManager_c::to().post(
        WvnNetManager_c::aliDriveBase() + QStringLiteral("/adrive/v1.0/openFile/getDownloadUrl"), args);
    const MyNetResp resp = co_await asking;
    // The body is looked at only with status 200; any other status ends in the general message
    // below.
    const Json *answer = resp && resp->statusCode == 200 ? resp->json() : nullptr;
    const std::optional<QString> url = answer ? textMember(*answer, "url") : std::nullopt;
    const std::optional<QString> expiration = answer ? textMember(*answer, "expiration") : std::nullopt;
    const QDateTime expires = expiration ? QDateTime::fromString(*expiration, Qt::ISODateWithMs) : QDateTime();
    // An address without a readable expiration is a failure too, since the cache could not tell
    // how long it holds. The service's own message is shown if the answer has one.
    if (!url || !expires.isValid()) {
        const std::optional<QString> message = answer ? textMember(*answer, "message") : std::nullopt;
        MyPopup::showSWinToast(message.value_or(QStringLiteral("获取阿里云盘文件链接失败")));
        co_return Resolved{std::nullopt, false};
    }
    if (!isWebUrl(*url, QStringLiteral("AliDrive")))
        co_return Resolved{std::nullopt, false};
    SongSrcCacheValue_c entry;
    entry.deadline = expires.toSecsSinceEpoch();
    entry.audio.push_back(SongAudioSrc_c(*url, std::make_shared<SongAudioSrcInfo_c>(MySrcType_e::AliDrive)));
    co_return Resolved{std::move(entry), true};
}

QCoro::Task<PlayUrlResolver::Resolved> PlayUrlResolver::resolveBaiduPan(SongAudioSrc_c source)
{
    bool ok = false;
    // The whole text must be a decimal number; an empty or mixed text ends here, before the token
    // is asked for.
    const qint64 fsid = source.src.toLongLong(&ok);
    if (!ok)
        co_return Resolved{std::nullopt, false};
    if (!m_ports.drives)
        co_return Resolved{std::nullopt, false};
    // Whatever throws on the way, from the token to the reading of the answer, ends in one log
    // line and one message to the user, and the caller sees a plain failure.
    try {
        auto authorizing = m_ports.drives->baiduPanAccessToken();
        const std::optional<QString> token = co_await authorizing;
        if (!token || token->isEmpty())
            co_return Resolved{std::nullopt, false};
        Json query = Json::object();
        query["method"] = "filemetas";
        // The service takes the ids as a JSON array in text form: 123 is sent as "[123]".
        query["fsids"] = JsonHelper::toStd(QStringLiteral("[%1]").arg(fsid));
        query["dlink"] = 1;
        query["access_token"] = *token;
        MyNetArgs args;
        args.queryParameters(std::move(query));
        auto headering = WvnNetManager_c::getBaiduPanHeaders();
        args.header(co_await headering);
        auto asking = WvnNetManager_c::to().get(
            WvnNetManager_c::baiduPanBase() + QStringLiteral("/rest/2.0/xpan/multimedia"), MyHeaders(), args);
        const MyNetResp resp = co_await asking;
        const Json *answer = resp ? resp->json() : nullptr;
        // Thrown to reach the handler below, so an unreadable answer is logged and shown like a
        // failed request.
        if (!answer || !answer->is_object())
            throw std::runtime_error("no readable answer");
        // An answer without "errno" reads as -1 and so counts as an error; only an explicit 0 goes
        // on.
        const qint64 errnoValue = JsonHelper::integer(*answer, "errno", -1);
        if (errnoValue != 0) {
            // the drive's own message, as it gives it
            MyPopup::showSWinToast(JsonHelper::str(*answer, "errmsg", QStringLiteral("百度网盘请求失败")));
            co_return Resolved{std::nullopt, false};
        }
        const Json *list = member(*answer, "list");
        if (!list || !list->is_array() || list->empty())
            co_return Resolved{std::nullopt, false};
        const std::optional<QString> dlink = textMember(list->front(), "dlink");
        if (!dlink || !isWebUrl(*dlink, QStringLiteral("BaiduPan")))
            co_return Resolved{std::nullopt, false};
        SongSrcCacheValue_c entry;
        // No lifetime is read from the answer, so the fixed one is counted from now.
        entry.deadline = Clock::get().nowS() + baiduPanLifeS;
        auto info = std::make_shared<SongAudioSrcInfo_c>(MySrcType_e::BaiduPan);
        info->appInfo1 = source.info->appInfo1;
        // The address opens only together with the token, which is joined with "&" and so presumes
        // that the link already has a query. The stored entry therefore carries the token as well.
        entry.audio.push_back(SongAudioSrc_c(*dlink + QStringLiteral("&access_token=") + *token, std::move(info)));
        co_return Resolved{std::move(entry), true};
    } catch (const std::exception &e) {
        EntityLog::playlistStore().warning(MyLogItem(QStringLiteral("mediaSrcToUrl"),
            {QStringLiteral("BaiduPan"), QString::fromUtf8(e.what())}));
        MyPopup::showSWinToast(QStringLiteral("获取歌曲链接失败"));
    }
    co_return Resolved{std::nullopt, false};
}

// An AU number takes one request, for the audio's addresses. A video takes two: the page list
// gives the cid of the wanted part, and only with it can the play addresses be asked for.
QCoro::Task<PlayUrlResolver::Resolved> PlayUrlResolver::resolveBili(SongAudioSrc_c source)
{
    const QString text = source.src;
    try {
        if (text.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("该歌曲的 AV/BV/AU 号为空"));
            co_return Resolved{std::nullopt, false};
        }
        WvnNetManager_c &net = WvnNetManager_c::to();
        const std::optional<QString> bvid = BiliIds::getBvidFromStr(text);
        // A video id has precedence; the text is searched for an AU number only if there is none.
        // Past the check below exactly one of the two is set.
        const std::optional<qint64> auid = bvid ? std::nullopt : BiliIds::getAuidFromStrToInt(text);
        if (!bvid && !auid) {
            MyPopup::showSWinToast(QStringLiteral("该歌曲的 AV/BV/AU 号错误"));
            co_return Resolved{std::nullopt, false};
        }
        if (auid) {
            Json query = Json::object();
            query["sid"] = *auid;
            MyNetArgs args;
            args.queryParameters(std::move(query));
            auto asking = net.bili_get(WvnNetManager_c::biliWwwBase() + QStringLiteral("/audio/music-service-c/web/url"),
                                       MyHeaders(), args);
            const MyNetResp resp = co_await asking;
            if (const Json *data = biliData(resp)) {
                const qint64 timeout = data->is_object() ? JsonHelper::integer(*data, "timeout", 0) : 0;
                const qint64 size = data->is_object() ? JsonHelper::integer(*data, "size", 0) : 0;
                SongSrcCacheValue_c entry;
                // Each entry of "cdns" is an address of the same audio, so all share one size. A
                // refused address is skipped and the others stay.
                if (const Json *cdns = member(*data, "cdns"); cdns && cdns->is_array()) {
                    for (const Json &cdn : *cdns) {
                        const QString url = JsonHelper::toText(cdn);
                        if (isWebUrl(url, QStringLiteral("video site")))
                            entry.audio.push_back(biliAudio(url, size, -1, MyAudioQuality_e::Undefined));
                    }
                }
                // "timeout" is a span in seconds: 7200 received at 1000 gives 8200. A missing one
                // gives the present moment, and the entry is not reused.
                entry.deadline = Clock::get().nowS() + timeout;
                co_return Resolved{std::move(entry), true};
            }
        } else {
            // The wanted part of a video with several. Text that is not a number, or a number
            // below 1, counts as no choice, and the first part is played.
            std::optional<qint64> page;
            if (const std::optional<QString> first = source.info->firstAddInfo()) {
                bool ok = false;
                const qint64 n = first->toLongLong(&ok);
                if (ok && n >= 1)
                    page = n;
            }
            Json listQuery = Json::object();
            listQuery["bvid"] = *bvid;
            MyNetArgs listArgs;
            listArgs.queryParameters(std::move(listQuery));
            auto listing = net.bili_get(WvnNetManager_c::biliApiBase() + QStringLiteral("/x/player/pagelist"),
                                        MyHeaders(), listArgs);
            const MyNetResp pages = co_await listing;
            if (const Json *data = biliData(pages)) {
                // A chosen part is found by its "page" value, not by its position, so the order of
                // the list does not matter. No match leaves cid empty, and the user is told which
                // part does not exist.
                std::optional<qint64> cid;
                if (data->is_array()) {
                    if (!page) {
                        if (!data->empty())
                            cid = JsonHelper::optInteger(data->front(), "cid");
                    } else {
                        for (const Json &item : *data)
                            if (item.is_object() && JsonHelper::optInteger(item, "page") == page)
                                cid = JsonHelper::optInteger(item, "cid");
                    }
                }
                if (!cid) {
                    MyPopup::showSWinToast(page ? QStringLiteral("指定的第%1首歌曲不存在").arg(*page)
                                                : QStringLiteral("歌曲加载失败"));
                    co_return Resolved{std::nullopt, false};
                }
                Json urlQuery = Json::object();
                urlQuery["bvid"] = *bvid;
                urlQuery["cid"] = *cid;
                urlQuery["fnval"] = 80;
                MyNetArgs urlArgs;
                urlArgs.queryParameters(std::move(urlQuery));
                auto asking = net.bili_get(WvnNetManager_c::biliApiBase() + QStringLiteral("/x/player/playurl"),
                                           MyHeaders(), urlArgs);
                const MyNetResp play = co_await asking;
                if (const Json *d = biliData(play)) {
                    // "timelength" is in milliseconds, the dash "duration" in seconds; the first
                    // is preferred. 215000 becomes 215 s for the sizes and 215000 ms again for the
                    // entry. With neither, the duration is -1 and the sizes are unknown.
                    std::optional<double> seconds;
                    if (const auto ms = jsonNumber(*d, "timelength"))
                        seconds = *ms / 1000;
                    else if (const Json *dash = member(*d, "dash"))
                        seconds = jsonNumber(*dash, "duration");
                    const qint64 durationMs = seconds ? qint64(*seconds * 1000) : -1;
                    const Json *dash = member(*d, "dash");
                    const Json *audio = dash ? member(*dash, "audio") : nullptr;
                    const Json *durl = member(*d, "durl");
                    // Separate audio streams are preferred. "durl" is looked at only when there
                    // are none; if there are some but all addresses are refused, the song fails
                    // without trying it.
                    if (audio && audio->is_array() && !audio->empty()) {
                        SongSrcCacheValue_c entry;
                        // The first stream's deadline stands for the whole entry, since they come
                        // from one answer.
                        entry.deadline = queryInteger(textMember(audio->front(), "baseUrl").value_or(QString()),
                                                      QStringLiteral("deadline"));
                        // the answer lists the best stream first; the list keeps the lowest first
                        for (auto it = audio->rbegin(); it != audio->rend(); ++it) {
                            const QString url = textMember(*it, "baseUrl").value_or(QString());
                            if (!isWebUrl(url, QStringLiteral("video site")))
                                continue;
                            const std::optional<double> bandwidth = jsonNumber(*it, "bandwidth");
                            // Without a bandwidth the size is -1 and the quality is the one for a
                            // bit rate of 0.
                            entry.audio.push_back(biliAudio(url, streamSize(bandwidth, seconds), durationMs,
                                MyAudioQuality_c::fromBitRate(bandwidth.value_or(0))));
                        }
                        // dash is not null here: audio was found inside it.
                        if (const Json *video = member(*dash, "video"); video && video->is_array()) {
                            for (const Json &item : *video) {
                                const QString url = textMember(item, "baseUrl").value_or(QString());
                                // A refused address drops the stream; a missing one keeps it, with
                                // an empty address beside its size and picture data.
                                if (!url.isEmpty() && !isWebUrl(url, QStringLiteral("video site")))
                                    continue;
                                auto info = std::make_shared<SongVideoSrcInfo_c>(MySrcType_e::Bili);
                                info->bitrate = jsonNumber(item, "bandwidth");
                                info->height = jsonNumber(item, "height");
                                info->width = jsonNumber(item, "width");
                                // The rate may come as text or as a number. "30.303" is read; a
                                // text such as "16000/656" is not a plain number and leaves fps
                                // unset.
                                if (const auto rate = textMember(item, "frameRate")) {
                                    bool ok = false;
                                    const double fps = rate->toDouble(&ok);
                                    if (ok)
                                        info->fps = fps;
                                } else if (const auto rate = jsonNumber(item, "frameRate")) {
                                    info->fps = *rate;
                                }
                                const qint64 size = streamSize(info->bitrate, seconds);
                                // An unknown size leaves the field as the info was made, instead
                                // of storing -1.
                                if (size >= 0)
                                    info->size = size;
                                entry.video.push_back(SongVideoSrc_c(url, std::move(info)));
                            }
                        }
                        // Video alone is no success: without one usable audio address the code
                        // falls through to the failure message.
                        if (!entry.audio.isEmpty())
                            co_return Resolved{std::move(entry), true};
                    } else if (durl && durl->is_array() && !durl->empty()) {
                        SongSrcCacheValue_c entry;
                        entry.deadline = queryInteger(textMember(durl->front(), "url").value_or(QString()),
                                                      QStringLiteral("deadline"));
                        // Walked from the back like the streams above.
                        for (auto it = durl->rbegin(); it != durl->rend(); ++it) {
                            const QString url = textMember(*it, "url").value_or(QString());
                            if (!isWebUrl(url, QStringLiteral("video site")))
                                continue;
                            const qint64 size = it->is_object() ? JsonHelper::integer(*it, "size", -1) : -1;
                            // Quality is judged from size and duration, with the size in bits:
                            // 4800000 bytes over 240000 ms are passed as 38400000 and 240000. If
                            // either is unknown, Standard is assumed; this also keeps a duration
                            // of 0 out of the calculation.
                            const MyAudioQuality_e quality = size < 0 || durationMs < 1
                                ? MyAudioQuality_e::Standard
                                : MyAudioQuality_c::getQuality_bySizeDur(size * 8, durationMs);
                            entry.audio.push_back(biliAudio(url, size, durationMs, quality));
                        }
                        if (!entry.audio.isEmpty())
                            co_return Resolved{std::move(entry), true};
                    }
                }
            }
        }
        // The common end of every way that found no address: a failed request, an answer without
        // data, or addresses that were all refused.
        MyPopup::showSWinToast(QStringLiteral("歌曲加载失败"));
    } catch (const std::exception &e) {
        // An exception is logged with the song's id text; unlike the line above, it shows the user
        // no message.
        EntityLog::playlistStore().severe(MyLogItem(QStringLiteral("mediaSrcToUrl error"), {QString::fromUtf8(e.what()), text}));
    }
    co_return Resolved{std::nullopt, false};
}
