/*
 * Makes picture URLs for QML, cuts pictures for the crop page and starts the local disk browser.
 * The URLs all go to one image provider, which install() puts on the engine. The crop page takes
 * its picture once through setRouteArgument(); confirm() then starts crop(), which loads the
 * encoded bytes, maps the chosen rectangle onto them and cuts.
 */
#include "app/image_views.h"

#include "manager/image_loader.h"
#include "quillon/manager/popup.h"
#include "quillon/util/logger.h"

#include <QBuffer>
#include <QImageReader>

Q_DECLARE_METATYPE(EditImagePageArg_c)

// ---------------------------------------------------------------- pictures

WvnImages *WvnImages::create(QQmlEngine *engine, QJSEngine *)
{
    install(engine);
    return new WvnImages(); // the engine owns it
}

void WvnImages::install(QQmlEngine *engine)
{
    // The engine owns the provider. The lookup makes repeated calls harmless, since adding the
    // same name again would replace the provider in use.
    if (engine && !engine->imageProvider(WvnImageSource_c::providerName))
        engine->addImageProvider(WvnImageSource_c::providerName, new WvnImageProvider());
}

QString WvnImages::url(const QString &locator) const
{
    // An empty locator stays an empty URL, so no request reaches the provider.
    if (locator.isEmpty())
        return QString();
    return WvnImageSource_c::url(MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(locator)));
}

QString WvnImages::localUrl(const QString &path) const
{
    return path.isEmpty() ? QString() : WvnImageSource_c::url(MySrcImage_c(path, MySrcInfo_c(MySrcType_e::Local)));
}

QString WvnImages::assetUrl(const QString &name) const
{
    return WvnImageSource_c::url(MySrcImage_c(name, MySrcInfo_c(MySrcType_e::Asset)));
}

// ---------------------------------------------------------------- crop page

WvnEditImage::WvnEditImage(QObject *parent)
    : QObject(parent)
{
}

QVariant WvnEditImage::toVariant(const EditImagePageArg_c &arg)
{
    return QVariant::fromValue(arg);
}

void WvnEditImage::setRouteArgument(const QVariant &value)
{
    if (m_hasArg)
        return; // read once
    // Set before the value is looked at, so a value of the wrong type also uses up the single
    // read.
    m_hasArg = true;
    // anything else than the page's argument: an empty, kind-less picture
    m_arg = value.canConvert<EditImagePageArg_c>() && value.metaType() == QMetaType::fromType<EditImagePageArg_c>()
                ? value.value<EditImagePageArg_c>()
                : EditImagePageArg_c();
    emit changed();
}

QString WvnEditImage::source() const
{
    return m_arg.image.src.isEmpty() ? QString() : WvnImageSource_c::url(m_arg.image);
}

QCoro::Task<std::optional<QByteArray>> WvnEditImage::crop(QRectF rect, QSizeF shown, double rotation)
{
    const auto alive = m_alive.watch();
    auto reading = WvnImageLoader_c::to().bytes(m_arg.image);
    const WvnImageLoader_c::Bytes raw = co_await reading;
    // The page can be closed while the bytes load; m_arg and the other members are off limits from
    // then on.
    if (!alive)
        co_return std::nullopt;
    if (!raw.ok()) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("图片截取失败"), {raw.error}));
        MyPopup::showSWinToast(QStringLiteral("图片截取失败"));
        co_return std::nullopt;
    }
    // the editor shows a decoded picture that may be smaller than the encoded one
    QSize encoded;
    {
        QBuffer b;
        b.setData(raw.bytes);
        b.open(QIODevice::ReadOnly);
        QImageReader r(&b);
        r.setAutoTransform(true);
        // size() comes without the orientation stored in the file, although auto-transform is on.
        // The bit tested is set for each transformation with a quarter turn, so 4000x3000 then
        // becomes 3000x4000, matching the picture as shown.
        encoded = r.size();
        if (r.transformation() & QImageIOHandler::TransformationRotate90)
            encoded.transpose();
    }
    const QRectF inPixels = WvnImageCrop_c::toEncoded(rect, shown.toSize(), encoded);
    QString error;
    // error sits in the coroutine's frame, so the pointer stays valid until the cut has been
    // awaited.
    auto cutting = WvnImageCrop_c::applyAsync(raw.bytes, {inPixels, rotation}, &error);
    // No member is used after this wait, which is why alive is not tested again.
    std::optional<QByteArray> bytes = co_await cutting;
    if (!bytes) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("图片截取失败"), {error}));
        MyPopup::showSWinToast(QStringLiteral("图片截取失败"));
    }
    co_return bytes;
}

void WvnEditImage::confirm(const QRectF &rect, const QSizeF &shown, double rotation)
{
    if (m_busy)
        return;
    if (m_arg.image.src.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("未知错误"));
        return;
    }
    // Set before the cut starts, so a second confirm returns at the top.
    m_busy = true;
    emit changed();
    const auto alive = m_alive.watch();
    auto run = [this, alive, rect, shown, rotation]() -> QCoro::Task<> {
        auto cutting = crop(rect, shown, rotation);
        std::optional<QByteArray> bytes = co_await cutting;
        if (!alive)
            co_return;
        m_busy = false;
        emit changed();
        if (bytes)
            emit finished(*bytes);
    };
    detach(run(), "图片截取失败");
}

// ---------------------------------------------------------------- local disks

WvnLocalFileView::WvnLocalFileView(QObject *parent)
    : QObject(parent)
    , m_browser(std::make_unique<MyDirBrowser>(MyLocalDirLoader::root(), &MyLocalDirLoader::load, MyDirBrowser::Options()))
{
    // Connected before init() starts, so that signals sent during the first load are passed on as
    // well.
    connect(m_browser.get(), &MyDirBrowser::folderChanged, this, &WvnLocalFileView::folderChanged);
    connect(m_browser.get(), &MyDirBrowser::scrollOffsetRequested, this, &WvnLocalFileView::scrollOffsetRequested);
    auto loading = m_browser->init();
    detach(std::move(loading), "LocalFileView.init");
}
