// test-label: images
#include "support/test_support.h"

#include "manager/image_chooser.h"
#include "manager/image_frame.h"
#include "quillon/componets/global/scale.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"

#include <qcoro/qcorosignal.h>

namespace {

// Drives the image chooser's sheet with scripted answers in place of a file dialog, and checks the
// size rules of the image frame. A chooser test starts choose() with a pick coroutine, taps a row
// or dismisses the sheet found through top(), and then waits for the task's result. A path means a
// picked file, an empty text means removal, and no value means that nothing was chosen. The sheet
// stack is shared by the whole process, so init() and cleanup() reset it around each test; top()
// is null once no sheet is open.
MySheet *top() { return MySheets::get().top(); }

// Joins each row's title and icon name as "title/icon", so that one comparison checks the rows'
// order, texts and icons together.
QStringList titles(MySheet *sheet)
{
    QStringList out;
    for (const MySettingListItemData_c &row : sheet->controller()->list())
        out << row.title + u'/' + row.leaderSvgName;
    return out;
}

// Lets the file dialog answer when the test says so.
class DialogGate : public QObject {
    Q_OBJECT
signals:
    // A pick coroutine that awaits this signal stays suspended until the test emits it, which lets
    // the sheet be dismissed first.
    void open();
};

} // namespace

class ImageChooserTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsAndChoices();
    void lateDialogAfterDismiss();
    void frameSizes_data();
    void frameSizes();
};

void ImageChooserTest::init()
{
    MyScale::get().setFactor(1);
    MyScale::get().setWindowSize(1000, 2000);
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
}

void ImageChooserTest::cleanup()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
}

void ImageChooserTest::rowsAndChoices()
{
    int dialogs = 0;
    // The pick lambda captures this by reference, so assigning a new value later changes what the
    // next dialog returns.
    std::optional<QString> answer = QStringLiteral("/pics/a.png");
    auto pick = [&]() -> QCoro::Task<std::optional<QString>> {
        ++dialogs;
        co_return answer;
    };

    // a picked file
    auto choosing = WvnImageChooser_c::choose(QStringLiteral("选择图片"), QStringLiteral("说明"), true, pick);
    QVERIFY(top());
    QCOMPARE(top()->title(), QStringLiteral("选择图片"));
    QCOMPARE(top()->depict(), QStringLiteral("说明"));
    QCOMPARE(titles(top()), (QStringList{QStringLiteral("本地图片/picture_d"), QStringLiteral("移除原有图片/subtract")}));
    top()->tapRow(0);
    QCOMPARE(QCoro::waitFor(std::move(choosing)), std::optional<QString>(QStringLiteral("/pics/a.png")));
    QVERIFY(!top());

    // the dialog cancelled: the sheet closes with nothing
    answer = std::nullopt;
    auto cancelled = WvnImageChooser_c::choose(QStringLiteral("t"), {}, true, pick);
    top()->tapRow(0);
    // This pick never suspends, so the sheet must already be gone when tapRow returns, before the
    // task is awaited.
    QVERIFY(!top());
    QCOMPARE(QCoro::waitFor(std::move(cancelled)), std::nullopt);
    QCOMPARE(dialogs, 2);

    // removal: the empty text, no dialog
    auto removing = WvnImageChooser_c::choose(QStringLiteral("t"), {}, true, pick);
    top()->tapRow(1);
    // The optional holds a value here, an empty one; that is how a caller tells removal from the
    // empty optional of a cancelled choice.
    QCOMPARE(QCoro::waitFor(std::move(removing)), std::optional<QString>(QString()));
    QCOMPARE(dialogs, 2);

    // no removal row unless asked; dismissed: nothing
    auto plain = WvnImageChooser_c::choose(QStringLiteral("t"), {}, false, pick);
    QCOMPARE(titles(top()), QStringList{QStringLiteral("本地图片/picture_d")});
    top()->dismiss();
    QCOMPARE(QCoro::waitFor(std::move(plain)), std::nullopt);
}

void ImageChooserTest::lateDialogAfterDismiss()
{
    DialogGate gate;
    auto pick = [&]() -> QCoro::Task<std::optional<QString>> {
        co_await qCoro(&gate, &DialogGate::open);
        co_return QStringLiteral("/pics/late.png");
    };
    auto choosing = WvnImageChooser_c::choose(QStringLiteral("t"), {}, true, pick);
    top()->tapRow(0);
    top()->tapRow(1); // a second tap while the dialog shows does nothing
    QVERIFY(top());
    top()->dismiss();
    // The task ends on the dismissal although pick is still suspended on the gate; it does not
    // wait for the dialog.
    QCOMPARE(QCoro::waitFor(std::move(choosing)), std::nullopt);

    // another sheet is open when the dialog finally answers: it stays open
    auto other = MySheets::showSelect(QStringLiteral("other"), QList<MySettingListItemData_c>{});
    MySheet *otherSheet = top();
    QVERIFY(otherSheet);
    bool answered = false;
    // The flag is set through a queued call, so it turns true only after the slots connected to
    // open() have run, including the one that resumes the late pick.
    connect(&gate, &DialogGate::open, &gate, [&] { QMetaObject::invokeMethod(&gate, [&] { answered = true; }, Qt::QueuedConnection); });
    emit gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(answered, 1000);
    QCoreApplication::processEvents();
    QCOMPARE(top(), otherSheet);
    MySheets::get().back();
    // back() closes the second sheet, and waiting for its task lets that coroutine end before the
    // locals go.
    QCoro::waitFor(std::move(other));
}

void ImageChooserTest::frameSizes_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("border");
    QTest::newRow("100 by 60") << 100.0 << 60.0 << 60.0 << 7.0;
    // A height of -1 comes back as a side of -1, and the border for that side is still 7.
    QTest::newRow("no height") << 100.0 << -1.0 << -1.0 << 7.0;
    QTest::newRow("large") << 500.0 << 400.0 << 400.0 << 16.0;
}

void ImageChooserTest::frameSizes()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, side);
    QFETCH(double, border);
    QCOMPARE(WvnImageFrame_c::side(width, height), side);
    QCOMPARE(WvnImageFrame_c::borderWidth(side), border);
    // the illustration in a view of 1600 by 900
    QCOMPARE(int(WvnImageFrame_c::pageSvgSide(1600, 900)), 533);
    QCOMPARE(WvnImageFrame_c::pageSvgRadius(WvnImageFrame_c::pageSvgSide(1600, 900)), 76);
    // The mask does not grow in proportion: at the ratio of 34 to 100, a side of 400 would give
    // 136, not 60.
    QCOMPARE(WvnImageFrame_c::maskHeightPx(100), 34.0);
    QCOMPARE(WvnImageFrame_c::maskHeightPx(400), 60.0);
}

WVN_TEST_MAIN(ImageChooserTest)
#include "image_chooser_test.moc"
