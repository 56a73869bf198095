/*
 * Uploads one file or byte buffer and, for typeFile, turns the stored name into a source with a
 * download address. The digests come first, on a worker thread, and drive the rest: the request
 * for a send URL, the length check, the MIME type, the headers and the timeout. store does the
 * sending and yields the name; cos_upload awaits it, then makes a second request with that name.
 * Failures reach the caller as none, and a std::exception raised on the way is logged.
 */
#include "manager/cos_upload.h"

#include "entity/record_json.h"
#include "manager/net_manager.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace {

// 1 MiB per read, which bounds the memory of a hash pass however large the file is.
constexpr qint64 kChunk = 1 << 20;
constexpr qint64 kHead = 4096;

QString uploadUrlPath()
{
    return QStringLiteral("/api/proxy/cos/upload/geturl");
}

QString downloadUrlPath()
{
    return QStringLiteral("/api/proxy/cos/down/geturl");
}

// Both digests over a device, a piece at a time.
std::optional<WvnCosUpload_c::Digests> digest(QIODevice &in)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    WvnCosUpload_c::Digests d;
    QByteArray chunk;
    while (true) {
        chunk = in.read(kChunk);
        // read() gives an empty array both at the end and on an error, so the loop stops for
        // either and the atEnd test below tells them apart.
        if (chunk.isEmpty())
            break;
        // A device may return short reads, so the head can fill over several rounds: after a first
        // read of 3000 bytes, the next gives at most 1096 more.
        if (d.head.size() < kHead)
            d.head += chunk.left(kHead - d.head.size());
        md5.addData(chunk);
        sha1.addData(chunk);
        d.size += chunk.size();
    }
    if (!in.atEnd())
        return std::nullopt; // a read error cut it short
    d.md5 = QString::fromLatin1(md5.result().toHex());
    d.sha1 = QString::fromLatin1(sha1.result().toHex());
    return d;
}

} // namespace

// Keyed by the service's reply code. 4013 has an entry here although store does not treat it as a
// failure: that reply carries the name of the file already held.
const MyErrTipStr_c &WvnCosUpload_c::uploadUrlTips()
{
    static const MyErrTipStr_c t{{4013, QString()},
                                 {4010, QStringLiteral("缺少文件信息")},
                                 {4011, QStringLiteral("上传失败")},
                                 {4015, QStringLiteral("文件太大，上传失败")},
                                 {4017, QStringLiteral("上传次数过多")},
                                 {5000, QStringLiteral("服务器异常")}};
    return t;
}

// A separate table, because codes overlap: 4010 and 4011 mean something else here than in
// uploadUrlTips.
const MyErrTipStr_c &WvnCosUpload_c::downloadUrlTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("返回的文件名称缺失")},
                                 {4011, QStringLiteral("返回的文件名称格式错误")},
                                 {4004, QStringLiteral("返回的文件名不存在")}};
    return t;
}

// The division is done in floating point so that part of a MiB counts, then the fraction of a
// second is dropped: 1.5 MiB gives 30 s, while 100 KiB gives 1 s and is raised to 20 s.
std::chrono::milliseconds WvnCosUpload_c::sendTimeout(qint64 size)
{
    const qint64 seconds = qint64(double(size) / (1024.0 * 1024.0) * 20);
    return std::chrono::seconds(qMax<qint64>(20, seconds));
}

// Bytes win over a file when both are given. With neither, the result is a default Digests of size
// 0, not none, so none keeps its one meaning of a failed read.
QCoro::Task<std::optional<WvnCosUpload_c::Digests>> WvnCosUpload_c::digestsOf(std::optional<QString> file,
                                                                              std::optional<QByteArray> bytes)
{
    auto work = QtConcurrent::run([file, bytes]() -> std::optional<Digests> {
        if (bytes) {
            QBuffer in;
            in.setData(*bytes);
            in.open(QIODevice::ReadOnly);
            return digest(in);
        }
        if (!file)
            return Digests{};
        QFile in(*file);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        return digest(in);
    });
    co_return co_await work;
}

QCoro::Task<std::optional<QString>> WvnCosUpload_c::store(std::optional<QString> file,
                                                           std::optional<QByteArray> in_data, int fileType,
                                                           bool doErrTip, MyProgressFn onSendProgress)
{
    const QString pathText = file.value_or(QString());
    // The captured reference holds across each co_await because pathText lives in the coroutine
    // frame.
    const auto fail = [&pathText](const QString &error) {
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("cos 文件上传失败"), {error, pathText}));
    };
    try {
        // what is sent: the given bytes, else the file's content
        auto digesting = digestsOf(in_data ? std::nullopt : file, in_data);
        const std::optional<Digests> d = co_await digesting;
        if (!d) {
            fail(QStringLiteral("the file cannot be read"));
            co_return std::nullopt;
        }
        // Empty content ends here without a log entry. So does a call with neither file nor bytes,
        // which is why *file below can be read whenever in_data is absent.
        if (d->size == 0)
            co_return std::nullopt;

        MyNet_c &net = WvnNetManager_c::to();
        Json query = Json::object();
        query["hash_md5"] = d->md5;
        query["hash_sha1"] = d->sha1;
        query["size"] = d->size;
        query["type"] = fileType;
        MyNetArgs urlArgs;
        urlArgs.queryParameters(query).errTipObj(uploadUrlTips());
        auto asking = net.myGet(uploadUrlPath(), doErrTip, urlArgs);
        const auto reply = MyResponse_c::fromResp(co_await asking);

        std::optional<QString> name;
        if (reply->isSuccess(true)) {
            const Json &data = reply->data;
            name = data.is_object() ? JsonHelper::optStr(data, "name") : std::nullopt;
            const QString url = data.is_object() ? JsonHelper::str(data, "url") : QString();

            // put receives just a raw pointer, so body has to stay owned here until the awaited
            // PUT has ended.
            std::unique_ptr<QIODevice> body;
            if (in_data) {
                auto buffer = std::make_unique<QBuffer>();
                buffer->setData(*in_data);
                body = std::move(buffer);
            } else {
                body = std::make_unique<QFile>(*file);
            }
            // The query, the digests and content-length all describe the earlier read, so content
            // whose length no longer matches must not go out under them.
            if (!body->open(QIODevice::ReadOnly) || body->size() != d->size) {
                fail(QStringLiteral("the file changed or went away before it was sent"));
                co_return std::nullopt;
            }
            // Given bytes are typed from their head without a name, even when a file is named too,
            // since its extension need not fit what is sent.
            const QString mime = MyFiles::getFileMimeType(in_data ? QString() : pathText, d->head)
                                     .value_or(QStringLiteral("application/octet-stream"));
            MyHeaders headers{{QStringLiteral("content-length"), QString::number(d->size)},
                              {QStringLiteral("x-cos-meta-md5"), d->md5}};
            MyNetArgs putArgs;
            putArgs.header(headers).doErrTip(doErrTip);
            auto putting = net.put(url, mime, body.get(), onSendProgress, sendTimeout(d->size), putArgs);
            const MyNetResp sent = co_await putting;
            // The service handed out the name before any byte went out, so it counts only after a
            // 200; no answer or another status takes it back.
            if (!sent || sent->statusCode != 200)
                name.reset();
        } else if (reply->code == 4013) {
            // the service holds the file already: nothing is sent
            if (reply->data.is_string())
                name = reply->data.get<QString>();
        }

        if (!name || name->isEmpty())
            co_return std::nullopt;
        co_return name;
    } catch (const std::exception &e) {
        fail(EntityLog::what(e));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MySrcPlain_c>> WvnCosUpload_c::cos_upload(std::optional<QString> file,
                                                                    std::optional<QByteArray> in_data, int fileType,
                                                                    bool doErrTip, MyProgressFn onSendProgress)
{
    auto storing = store(file, std::move(in_data), fileType, doErrTip, std::move(onSendProgress));
    const std::optional<QString> name = co_await storing;
    // The upload is already done at this point. A caller sending another type that wants to know
    // whether it worked has to use store, since none comes back here either way.
    if (fileType != typeFile || !name)
        co_return std::nullopt;
    try {
        MyNet_c &net = WvnNetManager_c::to();
        Json downQuery = Json::object();
        downQuery["name"] = *name;
        MyNetArgs downArgs;
        downArgs.queryParameters(downQuery).errTipObj(downloadUrlTips());
        auto fetching = net.myGet(downloadUrlPath(), doErrTip, downArgs);
        const auto down = MyResponse_c::fromResp(co_await fetching);
        if (!down->isSuccess(true))
            co_return std::nullopt;
        co_return MySrcPlain_c(JsonHelper::toText(down->data), MySrcInfo_c(MySrcType_e::MyCos));
    } catch (const std::exception &e) {
        // Only the download request can land here: store is awaited outside this try and logs its
        // own failures, so none is reported twice.
        EntityLog::srcStore().severe(
            MyLogItem(QStringLiteral("cos 文件上传失败"), {EntityLog::what(e), file.value_or(QString())}));
    }
    co_return std::nullopt;
}
