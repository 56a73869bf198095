#pragma once

#include "manager/image_source.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkDiskCache;

// Reads pictures of image locators: downloads through an on-disk cache with the
// headers of each source, local files and assets read on a worker, and decoding on a
// worker at the size asked for, with the stored orientation applied. One per process,
// on the UI thread; nothing it does blocks that thread.
class WvnImageLoader_c : public QObject {
    Q_OBJECT
public:
    struct Bytes {
        QByteArray bytes;
        QString error; // empty on success
        bool ok() const { return error.isEmpty(); }
    };
    struct Picture {
        QImage image;
        QString error;
    };

    // Downloads and files beyond this are refused: no picture is that large.
    static constexpr qint64 maxBytes = 64LL * 1024 * 1024;

    static WvnImageLoader_c &to();

    // Where downloads are kept (created when missing); the user's cache folder until set.
    void setDiskCacheDir(const QString &dir, qint64 maxSize = 256LL * 1024 * 1024);
    QString diskCacheDir() const;

    // The encoded bytes of a locator's picture (the asynchronous choice of the way).
    QCoro::Task<Bytes> bytes(MySrcImage_c image);
    QCoro::Task<Bytes> bytes(WvnImagePlan plan);
    // Its picture decoded on a worker, scaled down to cover `requested` when it is valid;
    // with a corner, clipped there too (see rounded()).
    QCoro::Task<Picture> picture(MySrcImage_c image, QSize requested, double cornerFraction = 0);

    // Decoding: orientation applied, scaled down (never up) so it covers `requested`
    // keeping its proportions. A null picture and the reason on failure.
    static QImage decode(const QByteArray &bytes, QSize requested, QString *error = nullptr);
    // The picture cropped to cover `size` (centred, as an Image's PreserveAspectCrop)
    // and clipped to a rounded rectangle with corners of `cornerFraction` of its
    // shorter side, antialiased, transparent outside. An invalid size keeps the picture's.
    static QImage rounded(const QImage &picture, QSize size, double cornerFraction);

private:
    WvnImageLoader_c();
    QCoro::Task<Bytes> download(WvnImagePlan plan);

    QNetworkAccessManager *m_nam = nullptr;
    QNetworkDiskCache *m_cache = nullptr;
};

// The QML engine's image provider "src" (see WvnImageSource_c::url): each request
// loads through the loader without blocking the engine's threads; a request the
// engine cancels finishes at once and its late result is dropped.
class WvnImageProvider final : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

// The provider "round" (see WvnImageSource_c::roundedUrl): the "src" provider's
// picture at the size asked, clipped to its rounded rectangle on the same worker.
class WvnRoundImageProvider final : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
