#pragma once

#include "app/shell/app_stores.h"
#include "manager/image_crop.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"
#include "store/drives/dir_browser.h"
#include "store/shell/image_picker.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QSizeF>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class WvnImageLoader_c;
class WvnMediaCoder_c;

// QML's way to pictures: the provider URL of a locator (installed on the engine
// that first asks), so every view loads covers asynchronously and at their size. The
// application root makes it over the media tools; views bind it as the singleton WvnImages.
class WvnImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit WvnImages(const AppStores &stores, QObject *parent = nullptr);
    static WvnImages *create(QQmlEngine *engine, QJSEngine *);
    // This one becomes the engine's WvnImages.
    void provideTo(QQmlEngine *engine);
    // Installs the picture providers on an engine that has none: "src", its "round"
    // clipping, and the now-playing page's blurred field.
    static void install(QQmlEngine *engine);

    // The URL of a locator's text form; "" for an empty text.
    Q_INVOKABLE QString url(const QString &locator) const;
    // A local file or an asset as a provider URL.
    Q_INVOKABLE QString localUrl(const QString &path) const;
    Q_INVOKABLE QString assetUrl(const QString &name) const;
    // For scenes that draw no shader masks: `url`'s picture clipped to corners of
    // `cornerPx` in a box of that size, decoded at the size asked (sourceSize).
    Q_INVOKABLE QString rounded(const QString &url, double cornerPx, double width, double height) const;

    // The frame's and the illustration's sizes in design units (see WvnImageFrame_c).
    Q_INVOKABLE double frameSide(double width, double height) const;
    Q_INVOKABLE double frameBorderWidth(double side) const;
    Q_INVOKABLE double maskHeightPx(double heightPx) const;
    Q_INVOKABLE double pageSvgSide(double viewWidth, double viewHeight) const;
    Q_INVOKABLE int pageSvgRadius(double side) const;
    // The theme's default frame of a picture of that side: behind it (colour, shadows)
    // and over it (the border); radius in design units.
    Q_INVOKABLE QVariant frameDecoration(double side, double radius, bool circle) const;
    Q_INVOKABLE QVariant frameForeground(double side, double radius, bool circle) const;

    // The picture chooser of a view (removal offered, upload on): onPicked(locator), "" when
    // the picture was removed; not called when cancelled or failed.
    Q_INVOKABLE void changePicture(const QString &title, const QJSValue &onPicked);

    // The system's open-file dialog for one picture, shown without blocking; none when cancelled.
    static QCoro::Task<std::optional<QString>> pickPictureFile();

private:
    WvnMediaCoder_c *m_coder;
};

// The crop page's logic: its argument (read once), the picture's size, and the
// confirm step that cuts every frame on a worker and hands the bytes back.
class WvnEditImage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)         // 0: free
    Q_PROPERTY(double initialAspectRatio READ initialAspectRatio NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int rotation READ rotation NOTIFY changed) // degrees clockwise: 0, 90, 180, 270
    // an application picture to show when the route brings none (the page's dev route)
    Q_PROPERTY(QString demoAsset READ demoAsset WRITE setDemoAsset)
public:
    // Over the navigator whose top page it closes and the loader that reads the picture;
    // made while its page is pushed, so that page is the one it closes.
    WvnEditImage(MyRoute_c *navigator, WvnImageLoader_c *images, QObject *parent = nullptr);

    QVariant routeArgument() const { return {}; }
    void setRouteArgument(const QVariant &arg);
    QString source() const;
    double aspectRatio() const { return m_arg.aspectRatio.value_or(0); }
    double initialAspectRatio() const { return m_arg.initialAspectRatio.value_or(0); }
    bool busy() const { return m_busy; }
    int rotation() const { return m_rotation; }
    const EditImagePageArg_c &arg() const { return m_arg; }
    QString demoAsset() const { return m_demoAsset; }
    void setDemoAsset(const QString &name);

    // The crop in the shown picture's pixels, the shown and the decoded size, the rotation.
    Q_INVOKABLE void confirm(const QRectF &rect, const QSizeF &shown, double rotation);
    // The rotate button: a quarter turn clockwise (not while the crop runs).
    Q_INVOKABLE void rotate();
    // The bytes of the cropped picture; none when it failed (the toast said so).
    QCoro::Task<std::optional<QByteArray>> crop(QRectF rect, QSizeF shown, double rotation);
    // confirm's step: the cut, then this page closes with the bytes.
    QCoro::Task<> confirmDo(QRectF rect, QSizeF shown, double rotation);

    static QVariant toVariant(const EditImagePageArg_c &arg);

signals:
    void changed();

private:
    void useDemoAsset();

    WvnImageLoader_c *m_images;
    EditImagePageArg_c m_arg;
    MyRoutePlace m_place; // the page this state closes with the cut picture
    QString m_demoAsset;
    bool m_hasArg = false;
    bool m_busy = false;
    int m_rotation = 0;
    AliveToken m_alive;
};

// The page "本地存储": the local disks in the folder browser.
class WvnLocalFileView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
    Q_PROPERTY(bool isFolderRoot READ isFolderRoot NOTIFY folderChanged)
public:
    explicit WvnLocalFileView(QObject *parent = nullptr);
    MyListBaseStore *list() const { return m_browser->list(); }
    QString folderPath() const { return m_browser->folderPath(); }
    bool isFolderRoot() const { return m_browser->isFolderRoot(); }
    MyDirBrowser &browser() const { return *m_browser; }

    Q_INVOKABLE void up() { m_browser->onFolderUpTap(); }
    // true: the page may close
    Q_INVOKABLE bool back() { return m_browser->backRequested(); }
    Q_INVOKABLE void setScrollOffset(double offset) { m_browser->setScrollOffset(offset); }

signals:
    void folderChanged();
    void scrollOffsetRequested(double offset);

private:
    std::unique_ptr<MyDirBrowser> m_browser;
};
