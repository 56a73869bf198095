// test-label: shell
// The call after the first frame that shows the window's content: not for the frames
// before it, once only, and never for a receiver that is gone. What counts as content: a
// page on the stack, and a page that fills in later only once it says so.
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
    void contentOfTheTopPage_data();
    void contentOfTheTopPage();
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

void FirstFrameTest::contentOfTheTopPage_data()
{
    QTest::addColumn<QByteArray>("pages");
    QTest::addColumn<bool>("page");
    QTest::addColumn<bool>("content");
    QTest::newRow("no page yet") << QByteArray("[]") << false << false;
    QTest::newRow("a page that says nothing") << QByteArray("[plain]") << true << true;
    QTest::newRow("on top, its songs not in") << QByteArray("[plain, waiting]") << true << false;
    QTest::newRow("on top, its songs in") << QByteArray("[plain, shown]") << true << true;
    QTest::newRow("beneath, not in") << QByteArray("[waiting, plain]") << true << true;
}

// a stand-in for the window's page stack: its depth and top page, as the stack tells them
void FirstFrameTest::contentOfTheTopPage()
{
    QFETCH(QByteArray, pages);
    QFETCH(bool, page);
    QFETCH(bool, content);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow {\n"
                    "  Item { id: plain }\n"
                    "  Item { id: waiting; property bool contentShown: false }\n"
                    "  Item { id: shown; property bool contentShown: true }\n"
                    "  Item { objectName: \"pageStack\"; property var pages: " + pages + "\n"
                    "    property int depth: pages.length\n"
                    "    property Item currentItem: pages.length ? pages[pages.length - 1] : null }\n"
                    "}");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QVERIFY(window);
    QCOMPARE(FirstFrame::showsPage(window), page);
    QCOMPARE(FirstFrame::showsContent(window), content);
}

WVN_TEST_MAIN(FirstFrameTest)
#include "first_frame_test.moc"
