// test-label: drives
#include "support/test_support.h"
#include "support/wait.h"

#include "app/drives/upload_sheet.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

// Checks the upload sheet at two levels. A data table tests the status line as a plain function of
// queue state, index and item state, and one longer test opens the real sheet in a QML window.
// That test sets the controller's states directly through showForGallery, then reads labels and
// buttons back from the item tree by object name. Warnings logged meanwhile gather in the globals
// below, and the test ends by requiring that there were none.
QStringList g_sheetWarnings;
QtMessageHandler g_sheetPrevious = nullptr;
void uploadSheetWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The types are named one by one because QtInfoMsg has a higher value than QtFatalMsg, so a
    // "warning or above" comparison would also catch info messages.
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_sheetWarnings << text;
    // The handler is live before qInstallMessageHandler's result is stored, so a message arriving
    // in between finds null here.
    if (g_sheetPrevious)
        g_sheetPrevious(type, context, text);
}

const char *kUploadSheetWindow = R"(import QtQuick
import QtQuick.Controls
import Quillon
ApplicationWindow {
    width: 700; height: 1200; visible: true
    MySheetLayer {}
})";

// Both calls finish at once with an empty result; the sheet's states come from showForGallery, not
// from uploads.
class IdleDrive : public IUploadDrive {
public:
    QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString, QByteArray, MyProgressFn) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<Uploaded> uploadSongFile(SongFile, MyCancelToken, MyProgressFn) override { co_return Uploaded{}; }
};

// One finished, one failed and one waiting song, in that order, so rows 0, 1 and 2 each show a
// different label.
QList<OutDriveUploadEntity_c> queue()
{
    using S = OutDriveUploadItemState_e;
    QList<OutDriveUploadEntity_c> out;
    for (const auto &[name, state] : QList<std::pair<QString, S>>{{"晴天", S::Success}, {"后来", S::Faild}, {"稻香", S::Wait}}) {
        SongEntity_c s(1, name, "歌手");
        s.audio = {SongAudioSrc_c("/m/" + name + ".mp3", SongAudioSrcInfo_c(MySrcType_e::Local))};
        out << OutDriveUploadEntity_c{s, state};
    }
    return out;
}

// Walks the visual tree breadth first and returns "rest of the name=text" for each match: with
// prefix "uploadBtn_", an item named "uploadBtn_start" gives "start= 开始 ".
QStringList visibleTexts(QQuickItem *root, const QString &prefix)
{
    QStringList out;
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        // isVisible() also takes the ancestors into account, so a button inside a hidden parent is
        // left out.
        if (item->objectName().startsWith(prefix) && item->isVisible())
            out << item->objectName().mid(prefix.size()) + u'=' + item->property("text").toString();
        items << item->childItems();
    }
    // Sorting makes the result independent of tree order, and puts the row labels in row order
    // while indexes have one digit.
    out.sort();
    return out;
}

} // namespace

class UploadSheetTest : public QObject {
    Q_OBJECT
private slots:
    void statusFollowsStates_data();
    void statusFollowsStates();
    void buttonsByStateOffscreen();

public:
    // The style has to be chosen before any QML importing Qt Quick Controls is loaded.
    UploadSheetTest() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
};

void UploadSheetTest::statusFollowsStates_data()
{
    using S = OutDriveUploadItemState_e;
    using U = OutDriveUploadState_e;
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("nowIndex");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("status");
    // The item is in the middle of its file here: the queue's pause takes precedence over the
    // item's state.
    QTest::newRow("paused") << int(U::Pause) << 1 << int(S::UPloadingFile) << "已暂停";
    QTest::newRow("stopped") << int(U::Stop) << 3 << int(S::Success) << "已全部完成上传";
    // With three items the valid indexes are 0 to 2, so -1 and 3 give an empty text while
    // uploading; a stopped queue has its text even at 3.
    QTest::newRow("before the first item") << int(U::Uploading) << -1 << int(S::Wait) << "";
    QTest::newRow("past the end") << int(U::Uploading) << 3 << int(S::Wait) << "";
    QTest::newRow("waiting") << int(U::Uploading) << 0 << int(S::Wait) << "正在等待上传";
    QTest::newRow("digests") << int(U::Uploading) << 0 << int(S::SumHash) << "正在分析文件数据";
    QTest::newRow("lyric") << int(U::Uploading) << 0 << int(S::UploadingLyric) << "正在上传歌词...";
    QTest::newRow("cover") << int(U::Uploading) << 0 << int(S::UploadingIcon) << "正在上传封面...";
    QTest::newRow("file") << int(U::Uploading) << 0 << int(S::UPloadingFile) << "正在上传歌曲...";
    QTest::newRow("done") << int(U::Uploading) << 0 << int(S::Success) << "上传成功: 晴天";
    QTest::newRow("failed") << int(U::Uploading) << 0 << int(S::Faild) << "上传失败: 晴天";
}

void UploadSheetTest::statusFollowsStates()
{
    QFETCH(int, state);
    QFETCH(int, nowIndex);
    QFETCH(int, item);
    QFETCH(QString, status);
    QCOMPARE(WvnDriveUploadSheet::statusText(OutDriveUploadState_e(state), nowIndex, 3, OutDriveUploadItemState_e(item),
                                             "晴天"),
             status);
}

void UploadSheetTest::buttonsByStateOffscreen()
{
    // The sheet manager is a singleton, so the flag is cleared to make the later wait depend on
    // this window's layer.
    MySheets::get().setOverlayReady(false);
    MyThemeStoreBase theme(false);
    MyGlobalStoreBase::setTheme_s(&theme);
    MyScale::get().setWindowSize(700, 1200);
    g_sheetWarnings.clear();
    g_sheetPrevious = qInstallMessageHandler(uploadSheetWarnings);
    {
        // The inner scope destroys the window, then the engine, while the handler is still
        // installed, so warnings during teardown count too.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kUploadSheetWindow, QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QTRY_VERIFY(MySheets::get().overlayReady());
        // Called through QQuickWindow, this gives the scene's root item, not ApplicationWindow's
        // own content item, so the search covers the overlay as well.
        QQuickItem *root = qobject_cast<QQuickWindow *>(window.get())->contentItem();

        // a finished queue goes away while its sheet stays: the sheet still ends
        QPointer<OutDriveUploadController_c> c = new OutDriveUploadController_c(std::make_shared<IdleDrive>(), nullptr, nullptr);
        c->showForGallery(queue(), 1, OutDriveUploadState_e::Pause, OutDriveUploadItemState_e::Wait, 0);
        // Detached because the test must go on working with the sheet while it is open.
        detach(WvnDriveUploadSheet::showUploadList(c), "test");
        QTRY_VERIFY(MySheets::get().top());
        QCOMPARE(MySheets::get().top()->title(), QStringLiteral("歌曲上传任务"));
        QVERIFY(!MySheets::get().top()->enableDismissible());
        // a second opening (from the running-task notice) shows the one there
        detach(WvnDriveUploadSheet::showUploadList(c), "test");
        QCOMPARE(MySheets::get().sheets().size(), 1);

        // paused, the queue can be started again or given up
        QTRY_COMPARE(visibleTexts(root, "uploadBtn_"), (QStringList{"start= 开始 ", "stop=全部取消"}));
        QCOMPARE(visibleTexts(root, "uploadState_"), (QStringList{"0=成功", "1=失败", "2=等待中"}));
        // queue() still has row 2 waiting; the state passed here for the current index is what its
        // label must show.
        c->showForGallery(queue(), 2, OutDriveUploadState_e::Uploading, OutDriveUploadItemState_e::UPloadingFile, 0.5);
        QTRY_COMPARE(visibleTexts(root, "uploadBtn_"), (QStringList{"pause= 暂停 ", "stop=全部取消"}));
        // the current row's label follows the item as it goes
        QTRY_COMPARE(visibleTexts(root, "uploadState_").value(2), QStringLiteral("2=上传歌曲"));
        // The prefix is the item's whole name, so nothing precedes the "="; progress 0.5 reads as
        // 50.0 %.
        QTRY_COMPARE(visibleTexts(root, "uploadPercent"), QStringList{"=50.0 %"});
        QVERIFY(!MySheets::get().top()->enableDismissible());
        c->showForGallery(queue(), 3, OutDriveUploadState_e::Stop, OutDriveUploadItemState_e::Success, 1);
        QTRY_COMPARE(visibleTexts(root, "uploadBtn_"), QStringList{"done= 已完成 "});
        // done, Esc and a tap outside close it too
        QVERIFY(MySheets::get().top()->enableDismissible());
        // " 已完成 " closes the sheet, and the upload may open it again
        QQuickItem *done = nullptr;
        QList<QQuickItem *> items{root};
        while (!items.isEmpty() && !done) {
            QQuickItem *item = items.takeFirst();
            if (item->objectName() == "uploadBtn_done")
                done = item;
            items << item->childItems();
        }
        QVERIFY(done);
        // Invoked by name through the meta-object, so a missing "tap" would only show as the sheet
        // staying open below.
        QMetaObject::invokeMethod(done, "tap");
        QTRY_VERIFY(!MySheets::get().top());
        // Polled separately from the sheet's disappearance, with the controller still alive to be
        // read.
        QTRY_VERIFY(!c->isShowSheet);

        // a finished upload may be let go while its sheet shows: " 已完成 " and Esc still close it
        for (const bool byEscape : {false, true}) {
            auto *gone = new OutDriveUploadController_c(std::make_shared<IdleDrive>(), nullptr, nullptr);
            gone->showForGallery(queue(), 3, OutDriveUploadState_e::Stop, OutDriveUploadItemState_e::Success, 1);
            detach(WvnDriveUploadSheet::showUploadList(gone), "test");
            QTRY_VERIFY(MySheets::get().top());
            // From here the sheet has no controller, yet it must keep its last button and tip and
            // still be able to close.
            delete gone;
            QTRY_COMPARE(visibleTexts(root, "uploadBtn_"), QStringList{"done= 已完成 "});
            QVERIFY(visibleTexts(root, "uploadTip").value(0).contains(QStringLiteral("已全部完成上传")));
            if (byEscape) {
                MySheets::get().escape();
            } else {
                // The C++ sheet object is reached through the properties handed to its QML
                // content.
                auto *sheet = MySheets::get().top()->contentProperties().value("sheet").value<WvnDriveUploadSheet *>();
                QVERIFY(sheet);
                sheet->press("done");
            }
            // Each pass must see its sheet gone, or the next pass's top() could still be the old
            // one.
            QTRY_VERIFY(!MySheets::get().top());
        }
        // The QPointer gives null if the controller is already gone, and deleting null does
        // nothing.
        delete c.data();
    }
    // Restored before the final check, so a failure report does not pass through the collector.
    qInstallMessageHandler(g_sheetPrevious);
    QVERIFY2(g_sheetWarnings.isEmpty(), qPrintable(g_sheetWarnings.join(u'\n')));
}

WVN_TEST_MAIN(UploadSheetTest)
#include "upload_sheet_test.moc"
