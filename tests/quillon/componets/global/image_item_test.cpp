// test-label: uikit
// An item's picture is drawn ahead on a worker once it is laid out, and the frame that
// shows it waits for that drawing instead of drawing it a second time.
#include "quillon/componets/global/image_item.h"
#include "support/test_support.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSet>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// A picture of one colour per value, slow to draw, drawn once per value and kept.
class SlowPicture : public MyImageItem {
public:
    struct Record {
        QMutex mutex;
        QHash<int, QImage> kept;
        QHash<int, int> draws;
        QSet<QThread *> threads;
    };

    explicit SlowPicture(QQuickItem *parent)
        : MyImageItem(parent)
    {
    }
    void setValue(int v)
    {
        m_value = v;
        pictureChanged();
    }
    const std::shared_ptr<Record> record = std::make_shared<Record>();

protected:
    MyPicture picture(double) const override { return {draw(record, m_value)}; }
    std::function<void()> pictureAhead(double) const override
    {
        return [record = record, v = m_value] { draw(record, v); };
    }

private:
    static QImage draw(const std::shared_ptr<Record> &record, int v)
    {
        {
            QMutexLocker lock(&record->mutex);
            if (record->kept.contains(v))
                return record->kept.value(v);
        }
        QThread::msleep(30);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(v * 40 % 360, 255, 255));
        QMutexLocker lock(&record->mutex);
        ++record->draws[v];
        record->threads.insert(QThread::currentThread());
        record->kept.insert(v, image);
        return image;
    }

    int m_value = 0;
};

} // namespace

class ImageItemTest : public QObject {
    Q_OBJECT
private slots:
    void eachPictureIsDrawnOnceAheadOfItsFrame();
};

void ImageItemTest::eachPictureIsDrawnOnceAheadOfItsFrame()
{
    QQuickWindow window;
    window.resize(100, 100);
    auto *item = new SlowPicture(window.contentItem());
    item->setSize(QSizeF(40, 40));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int v = 1; v <= 4; ++v) {
        item->setValue(v);
        const QImage frame = window.grabWindow();
        QCOMPARE(frame.pixel(20, 20), QColor::fromHsv(v * 40 % 360, 255, 255).rgb());
    }
    QMutexLocker lock(&item->record->mutex);
    for (int v = 1; v <= 4; ++v)
        QCOMPARE(item->record->draws.value(v), 1);
    // drawn by a worker, not by the frame
    QVERIFY(!item->record->threads.contains(QThread::currentThread()));
}

WVN_TEST_MAIN(ImageItemTest)
#include "image_item_test.moc"
