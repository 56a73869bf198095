/*
 * Sends the logger's two files to object storage and takes the sent bytes out of them, with a
 * sheet that shows the progress. open() makes the object and its sheet, and after a pause run()
 * passes the info log and then the error log to sendOne(), which reads with take(), stores, and
 * then calls dropSent(). The file work runs on worker threads, and the coroutines check a QPointer
 * after their waits because the object can be deleted meanwhile. Upload and sheet may end in
 * either order, and the later one deletes the object.
 */
#include "app/settings/log_upload.h"

#include "app/shell/route_table.h"
#include "manager/cos_upload.h"
#include "quillon/componets/global/button.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/log_files.h"
#include "quillon/util/logger.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

WvnLogUpload::WvnLogUpload(QObject *parent)
    : QObject(parent)
    , m_tap(new MyAsyncTap(this))
{
    // busy from the start (the upload begins after a pause); once it is over a tap closes
    m_tap->trigger();
    // Connected after trigger(), so that first trigger cannot reach the handler and ask the sheet
    // to close before the upload has begun.
    connect(m_tap, &MyAsyncTap::started, this, [this] {
        m_tap->finish();
        emit closeRequested();
    });
}

QString WvnLogUpload::statusText() const
{
    return m_busy ? QStringLiteral("正在上传日志...") : QString();
}

void WvnLogUpload::setProgress(double p)
{
    if (p == m_progress)
        return;
    m_progress = p;
    emit changed();
}

// Ends the upload with the progress left where it stood; the reason goes to the log, and a tap on
// the freed button then asks to close.
void WvnLogUpload::fail(const QString &why)
{
    MyLogger::global().severe(MyLogItem(QStringLiteral("日志上传失败"), {why}));
    m_busy = false;
    m_tap->finish();
    emit changed();
}

std::optional<QByteArray> WvnLogUpload::take(const QString &path, QString *error)
{
    std::optional<QByteArray> out;
    MyLogFiles::hold([&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = f.errorString();
            return;
        }
        const qint64 size = f.size();
        // A file of 10485759 bytes goes whole; at 10485760 the first 1024 bytes are cut away and
        // 10484736 stay.
        if (size < cutAt) {
            out = f.readAll();
            if (out->size() != size) {
                *error = f.errorString();
                out.reset();
            }
            return;
        }
        QByteArray tail;
        if (f.seek(size - cutKeep))
            tail = f.read(cutKeep);
        // A failed seek leaves tail empty, so this test catches it together with a short read.
        if (tail.size() != cutKeep) {
            *error = f.errorString();
            return;
        }
        f.close();
        // replaced whole or not at all: a full disk leaves the log as it was
        QSaveFile cut(path);
        if (!cut.open(QIODevice::WriteOnly) || cut.write(tail) != tail.size() || !cut.commit()) {
            *error = cut.errorString();
            return;
        }
        // Handed out once the file has been replaced by exactly these bytes, because dropSent()
        // later looks for them at its start.
        out = std::move(tail);
    });
    return out;
}

bool WvnLogUpload::dropSent(const QString &path, const QByteArray &sent, QString *error)
{
    bool ok = false;
    MyLogFiles::hold([&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = f.errorString();
            return;
        }
        const QByteArray now = f.readAll();
        f.close();
        // The logger may have written between take() and this call. If "AB" was sent and the file
        // is now "ABCD", "CD" stays; if it is now "XY", nothing is removed and the result is still
        // true.
        if (!now.startsWith(sent)) {
            ok = true; // the file was replaced since: what is there now was not sent
            return;
        }
        QSaveFile rest(path);
        const QByteArrayView kept = QByteArrayView(now).sliced(sent.size());
        if (!rest.open(QIODevice::WriteOnly) || rest.write(kept.data(), kept.size()) != kept.size() || !rest.commit()) {
            *error = rest.errorString();
            return;
        }
        ok = true;
    });
    return ok;
}

QCoro::Task<bool> WvnLogUpload::sendOne(QString path, int fileType, double from)
{
    QPointer<WvnLogUpload> self(this);
    QString why;
    QFuture<std::optional<QByteArray>> taking = QtConcurrent::run([path, &why] { return take(path, &why); });
    const std::optional<QByteArray> bytes = co_await taking;
    if (!self)
        co_return false;
    if (!bytes) {
        fail(path + QStringLiteral(": ") + why);
        co_return false;
    }
    setProgress(from);
    if (bytes->isEmpty())
        co_return true; // nothing to send, nothing to empty
    // The transfer covers 0.4 of the bar: half of the info log gives 0.1 + 0.2 = 0.3, half of the
    // error log 0.8. A total of 0 is skipped, as it would divide by zero.
    auto storing = WvnCosUpload_c::store(path, *bytes, fileType, true, [self, from](qint64 done, qint64 total) {
        if (self && total > 0)
            self->setProgress(from + 0.4 * double(done) / double(total));
    });
    const std::optional<QString> stored = co_await storing;
    if (!self)
        co_return false;
    if (!stored) {
        fail(path + QStringLiteral(": 上传失败"));
        co_return false;
    }
    QFuture<bool> dropping = QtConcurrent::run([path, sent = *bytes, &why] { return dropSent(path, sent, &why); });
    const bool dropped = co_await dropping;
    if (!self)
        co_return false;
    if (!dropped) {
        fail(path + QStringLiteral(": ") + why);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> WvnLogUpload::run(QString infoPath, QString errorPath)
{
    QPointer<WvnLogUpload> self(this);
    if (!infoPath.isEmpty() && QFileInfo::exists(infoPath)) {
        const bool ok = co_await sendOne(infoPath, WvnCosUpload_c::typeInfoLog, 0.1);
        if (!self || !ok)
            co_return;
    }
    setProgress(0.5);
    if (!errorPath.isEmpty() && QFileInfo::exists(errorPath)) {
        const bool ok = co_await sendOne(errorPath, WvnCosUpload_c::typeErrorLog, 0.6);
        if (!self || !ok)
            co_return;
    }
    // Set directly so that one changed() covers both progress and busy; setProgress() would stay
    // silent if the error log's transfer had already reached 1.0.
    m_progress = 1.0;
    m_busy = false;
    m_tap->finish();
    emit changed();
}

namespace {
QCoro::Task<> startAfterPause(QPointer<WvnLogUpload> upload, std::shared_ptr<bool> sheetGone)
{
    co_await Clock::sleep(std::chrono::milliseconds(WvnLogUpload::startDelayMs));
    if (upload)
        co_await upload->run(MyLogger::infoLogFile(), MyLogger::errLogFile());
    if (upload && *sheetGone)
        upload->deleteLater();
}
} // namespace

QCoro::Task<> WvnLogUpload::open()
{
    // Owned by the sheet manager, not by the settings page, so leaving the page does not end the
    // upload.
    auto *upload = new WvnLogUpload(&MySheets::get());
    QPointer<WvnLogUpload> self(upload);
    // Shared by both coroutines, as either may finish first. If the sheet closes first,
    // startAfterPause() sees true after run() and deletes the object; if the upload ends first, it
    // sees false and the deletion falls to this method.
    auto sheetGone = std::make_shared<bool>(false);
    detach(startAfterPause(self, sheetGone), "WvnLogUpload");

    MyBottomSheetOptions options;
    options.enableDismissible = false;
    options.contentProperties = {{QStringLiteral("upload"), QVariant::fromValue<QObject *>(upload)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("上传日志"),
        WvnRoute_c::shellPage(QStringLiteral("LogUploadSheet.qml")), std::move(options));
    co_await showing;
    *sheetGone = true;
    // a running upload goes on and deletes it at its end
    if (self && !self->m_busy)
        self->deleteLater();
}
