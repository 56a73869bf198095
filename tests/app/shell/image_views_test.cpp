// test-label: shell
// The crop page's confirm: the picture cut on a worker, then the page closes with the
// bytes, but only itself: a page the user opened while the cut ran stays on top.
#include "app/shell/image_views.h"
#include "manager/image_loader.h"
#include "support/route_stack.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

class ImageViewsTest : public QObject {
    Q_OBJECT
private slots:
    void cropClosesOnlyItsPage();
};

void ImageViewsTest::cropClosesOnlyItsPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cover.png"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(file));
    RouteStack stack({"/home", "/global/editImage", "/other"}, {"/home"});
    MyRoute_c &nav = stack.nav;
    EditImagePageArg_c arg;
    arg.image = MySrcImage_c(file, MySrcInfo_c(MySrcType_e::Local));

    auto editing = nav.toNamed(QStringLiteral("/global/editImage"), QVariant::fromValue(arg));
    WvnEditImage edit(&nav, &WvnImageLoader_c::to());
    edit.setRouteArgument(QVariant::fromValue(arg));
    edit.confirm(QRectF(0, 0, 60, 40), QSizeF(120, 80), 0);
    QVERIFY(edit.busy());
    nav.open(QStringLiteral("/other")); // while the picture is cut
    QTRY_VERIFY(!edit.busy());
    QCOMPARE(nav.stackNames(), (QStringList{"/home", "/global/editImage", "/other"}));

    // with its page on top again the same confirm closes it, handing the bytes back
    nav.back();
    edit.confirm(QRectF(0, 0, 60, 40), QSizeF(120, 80), 0);
    const QVariant result = wait(std::move(editing));
    QCOMPARE(nav.currentRoute(), QStringLiteral("/home"));
    QBuffer bytes;
    bytes.setData(result.toByteArray());
    QCOMPARE(QImageReader(&bytes).size(), QSize(60, 40));
}

WVN_TEST_MAIN(ImageViewsTest)
#include "image_views_test.moc"
