// test-label: shell
// The call after the first frame that shows the window's content: not for the frames
// before it, once only, and never for a receiver that is gone.
#include "app/shell/first_frame.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>

#include <atomic>
#include <memory>

class FirstFrameTest : public QObject {
    Q_OBJECT
private slots:
    void onceAfterTheFrameThatShows();
    void receiverGoneNoCall();
};

namespace {
struct WindowRig {
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    WindowRig()
    {
        engine.loadData("import QtQuick\nWindow { width: 320; height: 200; visible: true }");
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    }
    // a few frames drawn, each after a change of the scene
    void drawFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
            window->contentItem()->setOpacity(i % 2 ? 1.0 : 0.99);
            window->update();
            QVERIFY(swapped.wait(5000));
            QCoreApplication::processEvents();
        }
    }
};
} // namespace

void FirstFrameTest::onceAfterTheFrameThatShows()
{
    WindowRig rig;
    QVERIFY(rig.window);
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    auto shows = std::make_shared<std::atomic<bool>>(false);
    QObject receiver;
    int calls = 0;
    FirstFrame::afterFrameShowing(rig.window, [shows] { return shows->load(); }, &receiver, [&calls] { ++calls; });

    rig.drawFrames(3);
    QCOMPARE(calls, 0);

    *shows = true;
    rig.drawFrames(1);
    QTRY_COMPARE(calls, 1);
    rig.drawFrames(3);
    QCOMPARE(calls, 1);
}

void FirstFrameTest::receiverGoneNoCall()
{
    WindowRig rig;
    QVERIFY(rig.window);
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    FirstFrame::afterFrameShowing(rig.window, [] { return true; }, receiver.get(), [&calls] { ++calls; });
    receiver.reset();
    rig.drawFrames(2);
    QCOMPARE(calls, 0);
}

WVN_TEST_MAIN(FirstFrameTest)
#include "first_frame_test.moc"
