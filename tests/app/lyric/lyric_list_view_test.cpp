// test-label: lyric
// The lyric list offscreen: a 300-line lyric scrolls in step with a file playing on
// real libmpv (null audio output, timed), and a tap seeks into its line.
#include "app/dev/lyric_demo.h"
#include "app/lyric/lyric_views.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/theme_store_base.h"
#include "store/lyric/lyric_line_tracker.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

const char *kWindow = R"(import QtQuick
import Wavenest.Shell
Window {
    width: 480; height: 640; visible: true
    property alias list: l
    LyricListBase { id: l; anchors.fill: parent
        topInset: Math.max(0, height / 2 - 60); bottomInset: Math.max(0, height / 2 - 60) }
})";

// a window as Main.qml makes it: the kit's sheet layer over the page
const char *kSheetWindow = R"(import QtQuick
import QtQuick.Controls
import Quillon
ApplicationWindow {
    visible: true
    MySheetLayer {}
})";

} // namespace

class LyricListViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        g_previous = qInstallMessageHandler(recordWarnings);
        MpvEngine::setStartOptions({{"ao", "null"}});
        QVERIFY(wait(WvnDataBase::initDataBase()));
        m_theme = std::make_unique<MyThemeStoreBase>(false);
        MyGlobalStoreBase::setTheme_s(m_theme.get());
    }
    void cleanupTestCase()
    {
        MyGlobalStoreBase::resetForTests();
        WvnDataBase::closeForTests();
        qInstallMessageHandler(g_previous);
    }

    void scrollsWithThePlayer()
    {
        // 300 lines 10 ms apart from 0.2 s, the last at 3.19 s, in a 4 s file
        LyricEntity_c lyric;
        lyric.lrcid = 1;
        lyric.srcAvailable = true;
        for (int k = 0; k < 300; ++k)
            lyric.src.lrc << LyricSrcItemEntity_c{0.2 + k * 0.01, QStringLiteral("第 %1 行").arg(k)};
        QTemporaryDir dir;
        const QString song = makeSineWav(dir.path(), QStringLiteral("song.wav"), 4);

        WvnAudioPlayer_c player;
        LyricLineTracker tracker;
        tracker.setCurrentLyric(lyric, SongLyricSrc_c(QStringLiteral("1"), SongAppendLyricInfo_c(MySrcType_e::MyId)), true);
        WvnTrackerLyricSource source(&tracker, &player);
        tracker.onInit(&player);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kWindow, QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *list = window->property("list").value<QQuickItem *>();
        list->setProperty("source", QVariant::fromValue<QObject *>(&source));
        auto *base = list->property("base").value<WvnLyricListBase *>();
        auto *view = list->property("listView").value<QQuickItem *>();
        QTRY_VERIFY(base->attached());
        QCOMPARE(base->lineCount(), 300);
        QCOMPARE(source.controller()->listHeight, 640.0);

        // where a line's top sits in the viewport
        const auto lineTop = [&](int index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            return item ? item->y() - view->property("contentY").toDouble() : -1e9;
        };

        QVERIFY(wait(player.openMedia(song)));
        player.doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), WvnAudioState_e::Play, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.current() > 1500, 5000);
        wait(player.pause(false));
        // a fixed place, so how far a loaded machine played meanwhile does not matter
        wait(player.setCurrent(2000));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.current() - 2000) < 300, 3000);
        // the list settles with the playing line's successor at the middle
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(lineTop(tracker.slrcShowIndex() + 1) - 320) < 1, 5000);
        const qint64 at = player.current();
        const int shown = tracker.slrcShowIndex();
        QVERIFY2(qAbs(shown - int((double(at) / 1000 - 0.2) / 0.01)) <= 1,
            qPrintable(QStringLiteral("line %1 at %2 ms").arg(shown).arg(at)));
        QVERIFY2(shown > 100 && shown < 299, qPrintable(QString::number(shown)));
        QVERIFY2(qAbs(lineTop(shown + 1) - 320) < 1, qPrintable(QString::number(lineTop(shown + 1))));
        // the shown line is highlighted, its neighbours are not
        const QModelIndex row = base->model()->index(shown, 0);
        QVERIFY(base->model()->data(row, WvnLyricLines::HighlightedRole).toBool());
        QVERIFY(!base->model()->data(base->model()->index(shown + 1, 0), WvnLyricLines::HighlightedRole).toBool());

        // a tap on line 50 seeks 100 ms into it and follows again
        source.controller()->pauseAutoScroll();
        base->tapLine(50);
        QVERIFY(source.controller()->enableAutoScroll());
        // the paused engine reports a seek within its buffer's reach (the exact time is tested headless)
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.current() - 800) < 300, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(tracker.slrcShowIndex() < 100, 3000);

        // played to the end: the list is at its end
        player.doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(tracker.slrcShowIndex() == 299, 8000);
        // the scroll animates: wait for its end rather than for a fixed time
        const auto end = [&] {
            return view->property("contentHeight").toDouble() + view->property("originY").toDouble()
                + view->property("bottomMargin").toDouble() - view->height();
        };
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(view->property("contentY").toDouble() - end()) < 1, 10000);
        tracker.onClose();
        wait(player.dispose());
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    }

    // A page's lyric list shows the source the root installs: QML's WvnLyricViews is the
    // same object as the one C++ installs into (a second, empty one left pages blank).
    void pagesListTheInstalledSource()
    {
        WvnAudioPlayer_c player;
        LyricLineTracker tracker;
        WvnTrackerLyricSource source(&tracker, &player);
        WvnLyricViews::get().setCurrent(&source);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Wavenest.Shell\nLyricList { width: 300; height: 400 }", QUrl());
        std::unique_ptr<QObject> list(component.create());
        QVERIFY2(list, qPrintable(component.errorString()));
        QCOMPARE(list->property("source").value<QObject *>(), &source);
        WvnLyricViews::get().setCurrent(nullptr);
        QCOMPARE(list->property("source").value<QObject *>(), nullptr);
        wait(player.dispose());
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    }

    // Each sheet, the lyric ones and the kit's, opens on the real sheet layer and settles:
    // no layout loop, no warning, in the column and the row layout.
    void sheetsOpenOnTheLayer()
    {
        const auto polishLoop = [] {
            return std::any_of(g_warnings.begin(), g_warnings.end(),
                [](const QString &w) { return w.contains(QStringLiteral("polish()")); });
        };
        // one engine for every window: each new one would compile the views again
        QQmlEngine engine;
        for (const QSize size : {QSize(480, 800), QSize(1280, 720)}) {
            for (const char *which : {"showPicker", "showOffset", "alert", "selectSimple"}) {
                g_warnings.clear();
                MySheets::get().resetForTests();
                MyScale::get().setWindowSize(size.width(), size.height());
                QQmlComponent component(&engine);
                component.setData(kSheetWindow, QUrl());
                std::unique_ptr<QObject> object(component.create());
                QVERIFY2(object, qPrintable(component.errorString()));
                auto *window = qobject_cast<QQuickWindow *>(object.get());
                window->resize(size);
                QTRY_VERIFY(MySheets::get().overlayReady());
                WvnLyricDemo demo;
                if (QByteArray(which).startsWith("show"))
                    QMetaObject::invokeMethod(&demo, which);
                else if (QByteArray(which) == "alert")
                    MySheets::get().alert(QStringLiteral("删除歌单"), QStringLiteral("确定要删除歌单吗？"));
                else
                    MySheets::get().selectSimple(QStringLiteral("播放音质"), {QStringLiteral("标准"), QStringLiteral("无损")}, 0);
                QTRY_VERIFY(MySheets::get().top());
                const auto popupItem = [&] {
                    QQuickItem *found = nullptr;
                    QList<QQuickItem *> items{window->contentItem()};
                    while (!items.isEmpty() && !found) {
                        QQuickItem *item = items.takeFirst();
                        if (item->inherits("QQuickPopupItem"))
                            found = item;
                        items << item->childItems();
                    }
                    return found;
                };
                // a few frames, and the enter transition
                for (int frame = 0; frame < 10 && !polishLoop(); ++frame)
                    QVERIFY(!window->grabWindow().isNull());
                QTest::qWait(450);
                const QString where = QStringLiteral("%1 %2x%3").arg(which).arg(size.width()).arg(size.height());
                QVERIFY2(!polishLoop(), qPrintable(where + u'\n' + g_warnings.value(0)));
                QVERIFY2(g_warnings.isEmpty(), qPrintable(where + u'\n' + g_warnings.join(u'\n')));
                // the panel has the sheet's size and rests on the window's bottom
                QQuickItem *panel = popupItem();
                QVERIFY2(panel, qPrintable(where));
                // waited for: on a loaded machine the enter transition may still run
                if (MySheets::get().top()->kind() != MySheet::Kind::Alert)
                    QTRY_COMPARE(panel->height(), MySheets::get().top()->panelHeight());
                QTRY_VERIFY2(panel->mapToScene({0, panel->height()}).y() <= size.height() + 0.5, qPrintable(where));
                MySheets::get().back();
                QTRY_VERIFY(!MySheets::get().top());
                QTest::qWait(50);
                QVERIFY2(g_warnings.isEmpty(), qPrintable(where + u'\n' + g_warnings.join(u'\n')));
            }
        }
        MySheets::get().resetForTests();
    }

    // The dev page's sources load in the kit's QML without a warning.
    void demoLoads()
    {
        {
            WvnLyricDemo demo;
            QCOMPARE(demo.source()->lyric()->lrc.size(), 300);
            QCOMPARE(demo.source()->showIndex(), 12);
            QTRY_COMPARE(demo.picker()->items().size(), 30);
            QCOMPARE(demo.offsetSheet()->lyricOffset(), 1.5);
        }
        // its lyric rows go with it
        QTRY_VERIFY([] {
            const auto left = wait(WvnDataBase::lyric().gets({990000001}));
            return left && !left->first();
        }());
    }

    // Without a mask each line fades by where its middle is, as the mask's ramp does.
    void linesFadeAtTheEdges()
    {
        const struct {
            double middle, view, opacity;
        } cases[] = {
            {0, 400, 0},      {30, 400, 0.5},  {60, 400, 1},    {200, 400, 1},
            {370, 400, 0.5},  {400, 400, 0},   {-50, 400, 0},   {450, 400, 0},
            {10, 0, 1}, // no viewport yet: shown
        };
        for (const auto &c : cases)
            QVERIFY2(qAbs(WvnLyricListBase::edgeOpacity(c.middle, c.view) - c.opacity) < 1e-9,
                     qPrintable(QStringLiteral("%1 of %2").arg(c.middle).arg(c.view)));
    }

private:
    std::unique_ptr<MyThemeStoreBase> m_theme;
};

WVN_TEST_MAIN(LyricListViewTest)
#include "lyric_list_view_test.moc"
