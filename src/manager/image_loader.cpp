/*
 * Turns a picture's source into encoded bytes and then into a decoded image, also for the Qt Quick
 * image providers. picture() lets bytes() plan and read the source, then decodes and rounds on a
 * worker thread. The providers return a Response at once and queue serve() to the loader's thread.
 * Response and serve() share a ResponseState, whose mutex guards the outcome and whose done flag
 * lets only the first outcome count. Downloads go through one access manager with a disk cache.
 */
#include "manager/image_loader.h"

#include "manager/media_coder.h"
#include "manager/net_manager.h"
#include "quillon/util/assets.h"
#include "quillon/util/async.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QRecursiveMutex>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

WvnImageLoader_c::Bytes failed(QString error)
{
    return {QByteArray(), std::move(error)};
}

WvnImageLoader_c::Bytes readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    // Checked before the read, so an oversized file is not pulled into memory; a file of exactly
    // maxBytes still passes.
    if (f.size() > WvnImageLoader_c::maxBytes)
        return failed(QStringLiteral("too large: %1").arg(path));
    return {f.readAll(), QString()};
}

QString assetPath(const QString &name)
{
    // locators name assets below the bundle's folder ("images/x.png")
    return name.startsWith(QLatin1String("assets/")) ? name : QStringLiteral("assets/") + name;
}

} // namespace

WvnImageLoader_c &WvnImageLoader_c::to()
{
    static WvnImageLoader_c *loader = new WvnImageLoader_c(); // lives as long as the process
    return *loader;
}

WvnImageLoader_c::WvnImageLoader_c()
    : m_nam(new QNetworkAccessManager(this))
{
    setDiskCacheDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
}

void WvnImageLoader_c::setDiskCacheDir(const QString &dir, qint64 maxSize)
{
    auto *cache = new QNetworkDiskCache(m_nam);
    cache->setCacheDirectory(dir);
    cache->setMaximumCacheSize(maxSize);
    m_nam->setCache(cache); // the manager deletes the one it had
    // The access manager owns the cache, so this pointer must change together with it, or
    // diskCacheDir() would use a deleted object.
    m_cache = cache;
}

QString WvnImageLoader_c::diskCacheDir() const
{
    return m_cache->cacheDirectory();
}

QCoro::Task<WvnImageLoader_c::Bytes> WvnImageLoader_c::bytes(MySrcImage_c image)
{
    // The type and the key are read before image is moved into planAsync(), after which its
    // contents can no longer be relied on.
    const bool cached = image.info && image.info->type == MySrcType_e::LocalCacheId;
    const QString key = image.src;
    auto planning = WvnImageSource_c::planAsync(std::move(image));
    const WvnImagePlan plan = co_await planning;
    if (cached && plan.way == WvnImagePlan::Way::File) {
        // a local song's cover is made the first time a view shows it
        auto looking = QtConcurrent::run([path = plan.target] { return QFileInfo::exists(path); });
        if (!co_await looking) {
            // When no cover can be made and the song is not known to lack one, the code goes on to
            // read the missing file, which yields an ordinary read error.
            auto making = WvnMediaCoder_c::to().makeLocalCover(key);
            // a local song without a picture shows the song's own, and is not a failure to
            // report; a stream's cover still fails here, so the now-playing page extracts it
            if (!co_await making && WvnMediaCoder_c::to().knownWithoutCover(key)) {
                auto placeholder = bytes(WvnImagePlan{WvnImagePlan::Way::Asset, WvnImageSource_c::songAsset, {}});
                co_return co_await placeholder;
            }
        }
    }
    auto reading = bytes(plan);
    co_return co_await reading;
}

// Carries out a plan as it stands, without making covers; the overload above ends here, also for
// its placeholder. A failure comes back as a reason with no bytes.
QCoro::Task<WvnImageLoader_c::Bytes> WvnImageLoader_c::bytes(WvnImagePlan plan)
{
    switch (plan.way) {
    case WvnImagePlan::Way::None:
        co_return failed(QStringLiteral("no picture"));
    case WvnImagePlan::Way::Network: {
        auto fetching = download(std::move(plan));
        co_return co_await fetching;
    }
    case WvnImagePlan::Way::File: {
        auto work = QtConcurrent::run([path = plan.target] { return readFile(path); });
        co_return co_await work;
    }
    case WvnImagePlan::Way::Webdav: {
        auto reading = WvnNetManager_c::readWebdavFile(WebdavSrc_c::fromString(plan.target), maxBytes);
        const std::optional<QByteArray> bytes = co_await reading;
        co_return bytes ? Bytes{*bytes, QString()} : failed(QStringLiteral("the WebDAV file cannot be read"));
    }
    case WvnImagePlan::Way::Asset: {
        QString error;
        std::optional<QByteArray> bytes = MyAssets::load(assetPath(plan.target), &error);
        co_return bytes ? Bytes{*bytes, QString()} : failed(error);
    }
    }
    co_return failed(QStringLiteral("no picture"));
}

QCoro::Task<WvnImageLoader_c::Bytes> WvnImageLoader_c::download(WvnImagePlan plan)
{
    const QUrl url(plan.target, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return failed(QStringLiteral("not a web address: %1").arg(plan.target));
    QNetworkRequest request(url);
    bool credentials = false;
    for (const auto &[name, value] : plan.headers.list()) {
        request.setRawHeader(name.toUtf8(), value.toUtf8());
        // One credential among the headers is enough to select the stricter redirect rule below.
        credentials = credentials || MyHeaders::isCredential(name);
    }
    // pictures at an address rarely change: the cached copy is used without asking again
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // credentials never follow a redirect to another server
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         credentials ? QNetworkRequest::SameOriginRedirectPolicy
                                     : QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_nam->get(request);
    // Aborting makes the reply finish with an error, so an oversized download ends in the error
    // branch below instead of returning part of a picture. The count is of bytes received,
    // whatever length the server announced.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    if (!reply->isFinished())
        co_await reply;
    // The coroutine may be resumed from within the reply's own finished signal, so the reply is
    // released with deleteLater() and not deleted on the spot. The guard covers each co_return
    // below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) { r->deleteLater(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        co_return failed(QStringLiteral("%1 (HTTP %2): %3").arg(url.toDisplayString(), QString::number(status), reply->errorString()));
    // A status of 0 means that the reply carries no HTTP status, which is not treated as a
    // failure.
    if (status != 0 && (status < 200 || status >= 300))
        co_return failed(QStringLiteral("%1: HTTP %2").arg(url.toDisplayString(), QString::number(status)));
    co_return Bytes{reply->readAll(), QString()};
}

QImage WvnImageLoader_c::decode(const QByteArray &bytes, QSize requested, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && requested.isValid() && !requested.isEmpty()) {
        // the reader scales before it turns: ask in the stored orientation
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // A picture stored on its side and asked for at 100x300 needs 300x100 here, since
        // reader.size() gives the size before turning.
        const QSize want = turned ? requested.transposed() : requested;
        const QSize scaled = stored.scaled(want, Qt::KeepAspectRatioByExpanding);
        // Only shrinks: a 4000x2000 picture asked for at 200x200 is read at 400x200, which covers
        // the request with its proportions kept. If the result would not be smaller on both sides,
        // the stored size is read.
        if (scaled.width() < stored.width() && scaled.height() < stored.height())
            reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage WvnImageLoader_c::rounded(const QImage &picture, QSize size, double cornerFraction)
{
    if (picture.isNull())
        return picture;
    if (!size.isValid() || size.isEmpty())
        size = picture.size();
    // crop to the target's proportions around the middle, then scale
    const QSize covering = size.scaled(picture.size(), Qt::KeepAspectRatio);
    // The covering size is the largest of the target's proportions that fits in the picture: for a
    // 400x300 picture and a 100x100 target it is 300x300, cut from x = 50 and then scaled to
    // 100x100.
    const QRect crop(QPoint((picture.width() - covering.width()) / 2, (picture.height() - covering.height()) / 2),
                     covering);
    const QImage fitted = picture.copy(crop).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // a brush fill is antialiased at the edge, a clip path is not
    painter.setBrush(QBrush(fitted));
    // The fraction is of the shorter side: 0.1 on 100x60 gives a radius of 6. At the upper limit
    // of 0.5 a square becomes a circle.
    const double r = std::clamp(cornerFraction, 0.0, 0.5) * std::min(size.width(), size.height());
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
    // The painter must let go of the image before it is returned, as its destructor would run only
    // after the return value is made.
    painter.end();
    return out;
}

QCoro::Task<WvnImageLoader_c::Picture> WvnImageLoader_c::picture(MySrcImage_c image, QSize requested,
                                                                 double cornerFraction)
{
    auto reading = bytes(std::move(image));
    const Bytes raw = co_await reading;
    if (!raw.ok())
        co_return Picture{QImage(), raw.error};
    // Decoding and scaling would hold up the loader's thread, so the worker does both. A failed
    // decode passes through rounded() as a null image, with its error kept.
    auto work = QtConcurrent::run([bytes = raw.bytes, requested, cornerFraction] {
        Picture p;
        p.image = decode(bytes, requested, &p.error);
        if (cornerFraction > 0)
            p.image = rounded(p.image, requested, cornerFraction);
        return p;
    });
    co_return co_await work;
}

namespace {

// What a response and the step that serves it share: the step may end after the
// engine has cancelled or deleted the response.
struct ResponseState {
    // Recursive because finish() emits finished() while holding it: a slot called directly may
    // read the image or the error, or delete the response, on the same thread, and each of these
    // locks again.
    QRecursiveMutex mutex;
    QQuickImageResponse *response = nullptr; // cleared when it goes
    bool done = false;
    QImage image;
    QString error;

    // The first outcome wins, so a load that ends after cancel() cannot change it. Image and error
    // are stored before the signal because listeners read them then. Holding the lock while
    // emitting makes a destructor on another thread wait until the signal is through.
    void finish(QImage picture, QString why)
    {
        QMutexLocker lock(&mutex);
        if (done)
            return;
        done = true;
        image = std::move(picture);
        error = std::move(why);
        if (response)
            emit response->finished();
    }
};

class Response final : public QQuickImageResponse {
public:
    explicit Response(std::shared_ptr<ResponseState> state)
        : m_state(std::move(state))
    {
        m_state->response = this;
    }
    // From here on finish() can still store an outcome but finds no response to signal.
    ~Response() override
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->response = nullptr;
    }
    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_state->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_state->image);
    }
    QString errorString() const override
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->error;
    }
    // Ends the response at once but does not stop a load already under way, whose result finish()
    // then drops.
    void cancel() override { m_state->finish(QImage(), QStringLiteral("cancelled")); }

private:
    std::shared_ptr<ResponseState> m_state;
};

// Holds the state by shared pointer, so the load can end after the response is gone.
QCoro::Task<void> serve(std::shared_ptr<ResponseState> state, QString id, QSize requested, double corner)
{
    auto loading = WvnImageLoader_c::to().picture(WvnImageSource_c::fromId(id), requested, corner);
    WvnImageLoader_c::Picture picture = co_await loading;
    state->finish(std::move(picture.image), picture.image.isNull() && picture.error.isEmpty()
                                                ? QStringLiteral("no picture") : picture.error);
}

QQuickImageResponse *respond(const QString &id, const QSize &requestedSize, double corner)
{
    auto state = std::make_shared<ResponseState>();
    auto *response = new Response(state);
    // the engine asks from its own thread; the loader lives on the UI thread
    QMetaObject::invokeMethod(&WvnImageLoader_c::to(), [state, id, requestedSize, corner] {
        {
            // A response cancelled before its turn came loads nothing. The lock is given up before
            // loading starts.
            QMutexLocker lock(&state->mutex);
            if (state->done)
                return;
        }
        detach(serve(state, id, requestedSize, corner), "图片加载失败");
    }, Qt::QueuedConnection);
    return response;
}

} // namespace

// A corner of 0 makes picture() skip the rounding.
QQuickImageResponse *WvnImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return respond(id, requestedSize, 0);
}

QQuickImageResponse *WvnRoundImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const auto parsed = WvnImageSource_c::fromRoundId(id);
    if (!parsed) {
        // A bad id still gets a response, already finished with an error, and never reaches the
        // loader.
        auto state = std::make_shared<ResponseState>();
        auto *response = new Response(state);
        state->finish(QImage(), QStringLiteral("bad picture id"));
        return response;
    }
    // The parsed pair holds the corner fraction first and the plain picture id second.
    return respond(parsed->second, requestedSize, parsed->first);
}
