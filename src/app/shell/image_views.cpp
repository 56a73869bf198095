/*
 * Turns picture locators into image provider URLs for QML, builds the theme's picture frames, and
 * runs the crop page and the local folder browser. A view asks for a URL, and the providers
 * installed on its engine deliver the picture. The crop page takes its argument once, reads the
 * picture's bytes, maps the drawn rectangle to encoded pixels, cuts, and closes its page with the
 * result. Its coroutines outlive the calls that start them, so each checks after a wait that the
 * page still exists before using it again.
 */
#include "app/shell/image_views.h"

#include "app/nowplaying/blurred_field.h"
#include "app/shell/file_dialogs.h"
#include "app/shell/qml_singletons.h"
#include "app/shell/route_table.h"
#include "store/drives/drive_folder_list.h"

#include "manager/image_chooser.h"
#include "manager/image_frame.h"
#include "manager/image_loader.h"
#include "manager/image_source.h"
#include "manager/media_coder.h"
#include "quillon/manager/popup.h"
#include "quillon/store/theme.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/logger.h"

#include <QBuffer>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QImageReader>

#include <algorithm>

// Lets the crop page's argument travel in a QVariant: toVariant() packs it and setRouteArgument()
// unpacks it.
Q_DECLARE_METATYPE(EditImagePageArg_c)

// ---------------------------------------------------------------- pictures

WvnImages::WvnImages(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_coder(stores.coder)
{
}

WvnImages *WvnImages::create(QQmlEngine *engine, QJSEngine *)
{
    // The providers go in before the object is handed out, so the first URL a view binds already
    // finds its provider.
    install(engine);
    return QmlSingletons::instanceFor<WvnImages>(engine, "WvnImages");
}

void WvnImages::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "WvnImages", this);
}

// May be called repeatedly: each provider is added only if its name is still free. The engine
// takes ownership of the new ones, and a null engine is ignored.
void WvnImages::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(WvnImageSource_c::providerName))
        engine->addImageProvider(WvnImageSource_c::providerName, new WvnImageProvider());
    if (engine && !engine->imageProvider(WvnImageSource_c::roundProviderName))
        engine->addImageProvider(WvnImageSource_c::roundProviderName, new WvnRoundImageProvider());
    if (engine && !engine->imageProvider(BlurredField::providerName))
        engine->addImageProvider(BlurredField::providerName, new BlurredFieldProvider());
}

QString WvnImages::url(const QString &locator) const
{
    if (locator.isEmpty())
        return QString();
    const MySrcImage_c image = MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(locator));
    // a song known to have no cover shows the default picture without a request
    if (image.info && image.info->type == MySrcType_e::LocalCacheId && m_coder && m_coder->knownWithoutCover(image.src))
        return QString();
    return WvnImageSource_c::url(image);
}

QString WvnImages::localUrl(const QString &path) const
{
    return path.isEmpty() ? QString() : WvnImageSource_c::url(MySrcImage_c(path, MySrcInfo_c(MySrcType_e::Local)));
}

// The provider wants the corner as a share of the shorter side: 12 px in a 200 x 100 box gives
// 0.12. A box without a size, as before layout, gets the plain URL, which avoids a division by
// zero.
QString WvnImages::rounded(const QString &url, double cornerPx, double width, double height) const
{
    const double side = std::min(width, height);
    return side > 0 ? WvnImageSource_c::roundedUrl(url, cornerPx / side) : url;
}

QString WvnImages::assetUrl(const QString &name) const
{
    return WvnImageSource_c::url(MySrcImage_c(name, MySrcInfo_c(MySrcType_e::Asset)));
}

double WvnImages::frameSide(double width, double height) const { return WvnImageFrame_c::side(width, height); }
double WvnImages::frameBorderWidth(double side) const { return WvnImageFrame_c::borderWidth(side); }
double WvnImages::maskHeightPx(double heightPx) const { return WvnImageFrame_c::maskHeightPx(heightPx); }
double WvnImages::pageSvgSide(double w, double h) const { return WvnImageFrame_c::pageSvgSide(w, h); }
int WvnImages::pageSvgRadius(double side) const { return WvnImageFrame_c::pageSvgRadius(side); }

namespace {
// Shared by the layer behind the picture and the one over it, so both have the same outline. A
// circle wins over any radius, and a radius of 0 or less leaves square corners.
MyDecoration_c frameBox(double radius, bool circle)
{
    MyDecoration_c d;
    if (circle)
        d.shape = MyBoxShape_e::Circle;
    else if (radius > 0)
        d.corners = MyCorners_c::all(MyLen_c::units(radius));
    return d;
}
} // namespace

QVariant WvnImages::frameDecoration(double side, double radius, bool circle) const
{
    const MyThemeImageStyle_c &style = MyThemeStoreBase::currentTheme().imageStyle();
    MyDecoration_c d = frameBox(radius, circle);
    d.color = style.frameBgColor;
    // A theme may set no shadow function; calling an empty one would throw.
    if (style.frameShadowsFn)
        d.shadows = style.frameShadowsFn(side);
    return QVariant::fromValue(d);
}

QVariant WvnImages::frameForeground(double side, double radius, bool circle) const
{
    const MyThemeImageStyle_c &style = MyThemeStoreBase::currentTheme().imageStyle();
    MyDecoration_c d = frameBox(radius, circle);
    d.border = MyBorder_c{style.frameColor, MyLen_c::units(WvnImageFrame_c::borderWidth(side))};
    return QVariant::fromValue(d);
}

void WvnImages::changePicture(const QString &title, const QJSValue &onPicked)
{
    // The lambda captures nothing on purpose: a coroutine keeps its parameters in its own frame,
    // while captures would vanish with the lambda when this method returns, before the user has
    // picked.
    auto run = [](QString title, QJSValue onPicked) -> QCoro::Task<> {
        MyImagePicker_c::Args args;
        if (!title.isEmpty())
            args.title = title;
        // With removal offered there are three outcomes: nothing when cancelled, a picture with an
        // empty src when removed, and a real one. Only the first skips the callback.
        args.enableEmpty = true;
        auto picking = MyImagePicker_c::localImagePicker(args);
        const std::optional<MySrcImage_c> picked = co_await picking;
        if (picked && onPicked.isCallable())
            onPicked.call({picked->src.isEmpty() ? QString() : picked->toString()});
    };
    detach(run(title, onPicked), "WvnImages.changePicture");
}

QCoro::Task<std::optional<QString>> WvnImages::pickPictureFile()
{
    return WvnFileDialogs::pickFile(QStringLiteral("选择图片"),
                                    QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                    {WvnImageChooser_c::nameFilter()});
}

// ---------------------------------------------------------------- crop page

WvnEditImage::WvnEditImage(MyRoute_c *navigator, WvnImageLoader_c *images, QObject *parent)
    : QObject(parent)
    , m_images(images)
{
    if (navigator)
        m_place.take(*navigator);
}

QVariant WvnEditImage::toVariant(const EditImagePageArg_c &arg)
{
    return QVariant::fromValue(arg);
}

// The first write counts even if it has the wrong type, since the flag is set before the value is
// looked at. The type must match exactly; a merely convertible value gives the empty argument.
void WvnEditImage::setRouteArgument(const QVariant &value)
{
    if (m_hasArg)
        return; // read once
    m_hasArg = true;
    // anything else than the page's argument: an empty, kind-less picture
    m_arg = value.canConvert<EditImagePageArg_c>() && value.metaType() == QMetaType::fromType<EditImagePageArg_c>()
                ? value.value<EditImagePageArg_c>()
                : EditImagePageArg_c();
    useDemoAsset();
    emit changed();
}

// The name and the route's argument can arrive in either order, so both setters try to fill in the
// demo picture.
void WvnEditImage::setDemoAsset(const QString &name)
{
    m_demoAsset = name;
    useDemoAsset();
    emit changed();
}

// Fills only an empty picture, so one brought by the route is never replaced, and the argument's
// aspect ratios stay as they are.
void WvnEditImage::useDemoAsset()
{
    if (m_arg.image.src.isEmpty() && !m_demoAsset.isEmpty())
        m_arg.image = MySrcImage_c(m_demoAsset, MySrcInfo_c(MySrcType_e::Asset));
}

QString WvnEditImage::source() const
{
    // the page's picture comes through the provider, which this engine may not have yet
    WvnImages::install(qmlEngine(this));
    return m_arg.image.src.isEmpty() ? QString() : WvnImageSource_c::url(m_arg.image);
}

QCoro::Task<std::optional<QByteArray>> WvnEditImage::crop(QRectF rect, QSizeF shown, double rotation)
{
    // The page can be closed during the read; this token is what may still be asked afterwards,
    // before any member is used.
    const auto alive = m_alive.watch();
    if (!m_images) { // a page made without the process's picture loader
        MyPopup::showSWinToast(QStringLiteral("图片截取失败"));
        co_return std::nullopt;
    }
    auto reading = m_images->bytes(m_arg.image);
    const WvnImageLoader_c::Bytes raw = co_await reading;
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
        // size() gives the stored size without decoding the picture and leaves the orientation
        // out. A 4000 x 3000 photo with a quarter turn is seen as 3000 x 4000, so the sides are
        // swapped to match what the user cropped. The Rotate90 bit is also part of the 270 degree
        // and the mirrored quarter turns.
        r.setAutoTransform(true);
        encoded = r.size();
        if (r.transformation() & QImageIOHandler::TransformationRotate90)
            encoded.transpose();
    }
    const QRectF inPixels = WvnImageCrop_c::toEncoded(rect, shown.toSize(), encoded);
    // Lives in the coroutine's frame, so the pointer given to the cut stays valid while it runs.
    QString error;
    auto cutting = WvnImageCrop_c::applyAsync(raw.bytes, {inPixels, rotation}, &error);
    // No alive test is needed after this wait, because the rest uses only locals and globals.
    std::optional<QByteArray> bytes = co_await cutting;
    if (!bytes) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("图片截取失败"), {error}));
        MyPopup::showSWinToast(QStringLiteral("图片截取失败"));
    }
    co_return bytes;
}

void WvnEditImage::rotate()
{
    if (m_busy)
        return;
    // Wraps after a full turn: 270 goes to 0.
    m_rotation = (m_rotation + 90) % 360;
    emit changed();
}

void WvnEditImage::confirm(const QRectF &rect, const QSizeF &shown, double rotation)
{
    if (m_busy)
        return;
    if (m_arg.image.src.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("未知错误"));
        return;
    }
    // Set before the step starts, because a coroutine runs at once up to its first wait. Without a
    // loader it finishes inside this call, and setting the flag afterwards would leave the page
    // busy for good.
    m_busy = true;
    emit changed();
    detach(confirmDo(rect, shown, rotation), "图片截取失败");
}

QCoro::Task<> WvnEditImage::confirmDo(QRectF rect, QSizeF shown, double rotation)
{
    // a member coroutine: a lambda's captures would be gone once confirm() returned
    const auto alive = m_alive.watch();
    auto cutting = crop(rect, shown, rotation);
    std::optional<QByteArray> bytes = co_await cutting;
    if (!alive)
        co_return;
    // Cleared after a failure too, so the user can try again on the open page; crop() has already
    // shown the toast.
    m_busy = false;
    emit changed();
    // Closing the page comes last, as it may destroy this object.
    if (bytes)
        m_place.back(QVariant(*bytes));
}

// ---------------------------------------------------------------- local disks

WvnLocalFileView::WvnLocalFileView(QObject *parent)
    : QObject(parent)
    , m_browser(std::make_unique<LocalFolderList>())
{
    // Connected before init() starts, so a folder reported during the first load isn't missed.
    connect(m_browser.get(), &MyDirBrowser::folderChanged, this, &WvnLocalFileView::folderChanged);
    connect(m_browser.get(), &MyDirBrowser::scrollOffsetRequested, this, &WvnLocalFileView::scrollOffsetRequested);
    auto loading = m_browser->init();
    detach(std::move(loading), "LocalFileView.init");
}
