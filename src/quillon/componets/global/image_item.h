#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickItem>

#include <functional>
#include <memory>

// A picture for an item, drawn on the CPU. It may be smaller than the item: then one of
// its columns (rows) is stretched to take up the item's extra width (height), so a
// decoration of any size is its corners around one middle, drawn and kept once.
struct MyPicture {
    QImage image;
    // device-pixel column and row of the image that stretch; -1 for none
    int stretchColumn = -1;
    int stretchRow = -1;

    // What an item of `pixels` shows: the image with its stretching column and row repeated.
    QImage filled(QSize pixels) const;
    // `image` with its column (Qt::Vertical) or row `at` repeated `repeat` more times.
    static QImage widened(const QImage &image, int at, int repeat, Qt::Orientation lines);
};

// Pictures kept by key, for the GUI thread, render threads and workers alike.
class MyPictureCache {
public:
    explicit MyPictureCache(qsizetype kilobytes)
        : m_cache(kilobytes)
    {
    }
    // a null image when none is kept
    QImage find(const QString &key);
    void keep(const QString &key, const QImage &image);

private:
    QMutex m_mutex;
    QCache<QString, QImage> m_cache;
};

// An item that shows a MyPicture: a subclass says what the picture is at a device pixel
// ratio. Items whose pictures are the same image (a cached one) share one texture in a
// window, and nothing is drawn per item: a painted item would allocate, clear and copy a
// canvas of its own size for each of them.
class MyImageItem : public QQuickItem {
    Q_OBJECT
public:
    explicit MyImageItem(QQuickItem *parent = nullptr);

protected:
    // The picture covering the item's whole area at `dpr`; a null image draws nothing.
    virtual MyPicture picture(double dpr) const = 0;
    // Work that draws that picture into its caches on a worker, or none. It starts when
    // the item is laid out, so the pictures of a frame are drawn side by side, not one
    // after the other while the frame is synchronised.
    virtual std::function<void()> pictureAhead(double dpr) const
    {
        Q_UNUSED(dpr)
        return {};
    }
    // the picture's inputs changed: draw it again
    void pictureChanged();

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

public:
    struct Ahead;

private:
    // the work started ahead for the picture to come, if any
    std::shared_ptr<Ahead> m_ahead;
};
