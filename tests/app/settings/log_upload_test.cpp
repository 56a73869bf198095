// test-label: shell
// "上传日志" over the real logger writing its files and the object storage's fake:
// both files sent in order with their types and emptied of what was sent, records
// written during the upload kept, a refused upload keeping the files, and the cut
// and drop steps on their own.
#include "app/settings/log_upload.h"

#include "fakes/fake_cos.h"
#include "manager/cos_upload.h"
#include "manager/net_manager.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/log_record.h"
#include "quillon/util/logger.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (item->objectName() == name)
            return item;
        items << item->childItems();
    }
    return nullptr;
}

const char *kSheetWindow = R"(import QtQuick
import QtQuick.Controls
import Quillon
ApplicationWindow {
    width: 700; height: 1200; visible: true
    MySheetLayer {}
})";

} // namespace

class LogUploadTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendsBothAndKeepsWhatCameLater();
    void refusedUploadKeepsTheFiles();
    void cutAndDrop();
    void theSheetOffscreen();

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeCos> m_cos;
};

void LogUploadTest::init()
{
    m_service = std::make_unique<FakeService>();
    m_cos = std::make_unique<FakeCos>(*m_service);
    MyUrl_e::resetToDefaults();
    MyUrl_e::myUrl_prefix = m_service->prefix();
    WvnNetManager_c::resetForTests();
    wait(WvnGlobalUtil_c::initDeviceInfo());
    MyLogger::shutdown();
    QString err;
    QVERIFY2(wait(MyLogger::initDo(&err)), qPrintable(err));
}

void LogUploadTest::cleanup()
{
    MyLogger::shutdown();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    m_cos.reset();
    m_service.reset();
}

void LogUploadTest::sendsBothAndKeepsWhatCameLater()
{
    MyLogger::global().info(MyLogItem(QStringLiteral("before-info")));
    MyLogger::global().warning(MyLogItem(QStringLiteral("before-error")));
    MyLogger::flush();
    const QByteArray info = readAll(MyLogger::infoLogFile());
    const QByteArray error = readAll(MyLogger::errLogFile());
    QVERIFY(info.contains("before-info") && error.contains("before-error"));

    // a record logged while the first file is on its way stays for the next upload
    bool once = false;
    connect(m_service.get(), &FakeService::received, this, [&](const FakeRequest &r) {
        if (!once && r.path == QLatin1String(FakeCos::putPath)) {
            once = true;
            MyLogger::global().info(MyLogItem(QStringLiteral("during-upload")));
        }
    });
    WvnLogUpload upload;
    QVERIFY(upload.busy() && upload.doneTap()->isLoading());
    QList<double> progress;
    connect(&upload, &WvnLogUpload::changed, this, [&] { progress << upload.progress(); });
    wait(upload.run(MyLogger::infoLogFile(), MyLogger::errLogFile()));

    QVERIFY(!upload.busy() && !upload.doneTap()->isLoading());
    QCOMPARE(upload.statusText(), QString());
    QCOMPARE(upload.progress(), 1.0);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    QVERIFY(progress.contains(0.1) && progress.contains(0.5) && progress.contains(0.6));
    // the info log first, as type 12, then the error log as type 11
    const QList<FakeRequest> asked = m_service->requestsTo(QLatin1String(FakeCos::uploadUrlPath));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).query.queryItemValue("type"), QString::number(WvnCosUpload_c::typeInfoLog));
    QCOMPARE(asked.at(1).query.queryItemValue("type"), QString::number(WvnCosUpload_c::typeErrorLog));
    QVERIFY(m_cos->objects.values().contains(info));
    QVERIFY(m_cos->objects.values().contains(error));

    MyLogger::flush();
    const QByteArray infoAfter = readAll(MyLogger::infoLogFile());
    QVERIFY(!infoAfter.contains("before-info"));
    QVERIFY2(infoAfter.contains("during-upload"), infoAfter.constData());
    QVERIFY(!readAll(MyLogger::errLogFile()).contains("before-error"));
    // the writer still appends after its files were replaced
    MyLogger::global().info(MyLogItem(QStringLiteral("after-upload")));
    MyLogger::flush();
    QVERIFY(readAll(MyLogger::infoLogFile()).contains("after-upload"));

    // a tap now closes the sheet
    QSignalSpy closing(&upload, &WvnLogUpload::closeRequested);
    QVERIFY(upload.doneTap()->trigger());
    QCOMPARE(closing.size(), 1);
}

void LogUploadTest::refusedUploadKeepsTheFiles()
{
    MyLogger::global().info(MyLogItem(QStringLiteral("kept-info")));
    MyLogger::flush();
    const QByteArray info = readAll(MyLogger::infoLogFile());
    m_cos->putStatus = 403;
    WvnLogUpload upload;
    QSignalSpy closing(&upload, &WvnLogUpload::closeRequested);
    QVERIFY(!upload.doneTap()->trigger()); // busy: a tap does nothing
    wait(upload.run(MyLogger::infoLogFile(), MyLogger::errLogFile()));

    QVERIFY(!upload.busy());
    // where it stood: the info log's part, sent bytes counted, and no further
    QVERIFY2(upload.progress() >= 0.1 && upload.progress() <= 0.5, qPrintable(QString::number(upload.progress())));
    QCOMPARE(m_service->count(QLatin1String(FakeCos::uploadUrlPath)), 1); // the error log is not tried
    MyLogger::flush();
    QVERIFY(readAll(MyLogger::infoLogFile()).startsWith(info));
    QVERIFY(readAll(MyLogger::errLogFile()).contains("日志上传失败"));
    QVERIFY(closing.isEmpty());
}

void LogUploadTest::cutAndDrop()
{
    MyLogger::shutdown(); // the steps run in place without a writer
    QTemporaryDir dir;
    const QString path = dir.filePath("info.log");
    QString why;

    // under the cut: sent whole, the file untouched
    const QByteArray small(WvnLogUpload::cutAt - 1, 'a');
    writeFile(path, small);
    QCOMPARE(WvnLogUpload::take(path, &why), std::optional(small));
    QCOMPARE(QFileInfo(path).size(), WvnLogUpload::cutAt - 1);
    // at the cut: the file keeps its last bytes, and those are sent
    QByteArray big(WvnLogUpload::cutAt, 'b');
    big.replace(big.size() - 3, 3, "end");
    writeFile(path, big);
    const std::optional<QByteArray> sent = WvnLogUpload::take(path, &why);
    QVERIFY(sent);
    QCOMPARE(sent->size(), WvnLogUpload::cutKeep);
    QVERIFY(sent->endsWith("end"));
    QCOMPARE(readAll(path), *sent);

    // dropping keeps what came after; a file that was replaced is left as it is
    writeFile(path, "sent-later");
    QVERIFY(WvnLogUpload::dropSent(path, "sent-", &why));
    QCOMPARE(readAll(path), QByteArray("later"));
    QVERIFY(WvnLogUpload::dropSent(path, "other", &why));
    QCOMPARE(readAll(path), QByteArray("later"));

    // a file that cannot be read says why
    why.clear();
    QVERIFY(!WvnLogUpload::take(dir.filePath("missing.log"), &why));
    QVERIFY(!why.isEmpty());
}

void LogUploadTest::theSheetOffscreen()
{
    MySheets::get().setOverlayReady(false);
    MyThemeStoreBase theme(false);
    MyGlobalStoreBase::setTheme_s(&theme);
    MyScale::get().setWindowSize(700, 1200);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kSheetWindow, QUrl());
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    QTRY_VERIFY(MySheets::get().overlayReady());
    QQuickItem *root = qobject_cast<QQuickWindow *>(window.get())->contentItem();
    const auto button = [root] {
        QQuickItem *b = findItem(root, QStringLiteral("logUploadDone"));
        return b ? b->property("asyncTap").value<MyAsyncTap *>() : nullptr;
    };

    // the upload waits half a second: the button is busy from the start and a tap does nothing
    MyLogger::global().info(MyLogItem(QStringLiteral("first")));
    MyLogger::global().warning(MyLogItem(QStringLiteral("first-error")));
    detach(WvnLogUpload::open(), "test");
    QTRY_VERIFY(MySheets::get().top() && button());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("上传日志"));
    QVERIFY(!MySheets::get().top()->enableDismissible());
    QVERIFY(button()->isLoading());
    QVERIFY(!button()->trigger());
    QTRY_VERIFY_WITH_TIMEOUT(!button()->isLoading(), 30000);
    QCOMPARE(m_service->count(QLatin1String(FakeCos::uploadUrlPath)), 2);
    QVERIFY(button()->trigger());
    QTRY_VERIFY(MySheets::get().sheets().isEmpty());

    // closed another way while it runs: the upload still goes to its end
    m_service->clearRequests();
    MyLogger::global().info(MyLogItem(QStringLiteral("second")));
    MyLogger::global().warning(MyLogItem(QStringLiteral("second-error")));
    detach(WvnLogUpload::open(), "test");
    QTRY_VERIFY(MySheets::get().top() && button());
    MySheets::get().back();
    QTRY_VERIFY(MySheets::get().sheets().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_service->count(QLatin1String(FakeCos::uploadUrlPath)), 2, 30000);
    MyLogger::flush();
    QTRY_VERIFY_WITH_TIMEOUT(!readAll(MyLogger::infoLogFile()).contains("second"), 30000);
}

WVN_TEST_MAIN(LogUploadTest)
#include "log_upload_test.moc"
