/*
 * Turns a picture the user picks into a picture source. localImagePicker runs the steps in order:
 * sign-in check, chooser, crop page, then uploadImage or saveImage with the cropped bytes, and a
 * step that yields nothing ends the flow with none. The steps that face the user are callables in
 * one static Ports object, which setPorts has to fill before the picker can do anything.
 */
#include "store/shell/image_picker.h"

#include "entity/record_json.h"
#include "manager/cos_upload.h"
#include "quillon/manager/popup.h"
#include "quillon/util/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Created on first use and shared by all calls; until setPorts runs, its functions are empty.
MyImagePicker_c::Ports &ports()
{
    static MyImagePicker_c::Ports p;
    return p;
}

// Returns an empty string on success, otherwise the error with the path. QSaveFile writes to a
// temporary file and replaces the target only in commit, so a failed or short write leaves an
// existing picture as it was.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString() + QStringLiteral(": ") + path;
    return QString();
}

} // namespace

void MyImagePicker_c::setPorts(Ports p)
{
    ports() = std::move(p);
}

QCoro::Task<std::optional<MySrcImage_c>> MyImagePicker_c::uploadImage(QByteArray bytes)
{
    // Takes the bytes by value, so the coroutine owns them while the upload is suspended.
    auto upload = [](QByteArray b) -> QCoro::Task<QVariant> {
        auto sending = WvnCosUpload_c::cos_upload(std::nullopt, b);
        const std::optional<MySrcPlain_c> source = co_await sending;
        // The source passes through the loading box as text in a QVariant and is parsed back
        // below; an invalid variant stands for a failed upload.
        co_return source ? QVariant(source->toString()) : QVariant();
    };
    auto running = MyPopup::showLoadingFuture<QVariant>(upload(std::move(bytes)));
    const QVariant result = co_await running;
    if (!result.isValid())
        co_return std::nullopt; // the upload said why
    co_return MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(result.toString()));
}

QCoro::Task<std::optional<MySrcImage_c>> MyImagePicker_c::saveImage(QByteArray bytes, std::optional<QString> savePath)
{
    // A given path wins over the port's. If neither supplies one, the path is empty and the error
    // branch is taken.
    const QString path = savePath ? *savePath : (ports().tempFilePath ? ports().tempFilePath() : QString());
    QString error;
    if (path.isEmpty()) {
        error = QStringLiteral("no file to save to");
    } else {
        // Path and bytes are captured by value because the write runs on another thread.
        auto work = QtConcurrent::run([path, bytes] { return writeFile(path, bytes); });
        error = co_await work;
    }
    if (!error.isEmpty()) {
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("图片截取保存失败"), {error}));
        MyPopup::showSWinToast(QStringLiteral("图片保存失败"));
        co_return std::nullopt;
    }
    co_return MySrcImage_c(path, MySrcInfo_c(savePath ? MySrcType_e::Local : MySrcType_e::LocalCache));
}

QCoro::Task<std::optional<MySrcImage_c>> MyImagePicker_c::localImagePicker(Args args)
{
    const Ports &p = ports();
    // Checked before the chooser opens, so nobody picks and crops a picture that could not be
    // uploaded. Saving to a file needs no sign-in.
    if (args.doUpload && p.assertLogin && !p.assertLogin())
        co_return std::nullopt;
    if (!p.choose || !p.edit)
        co_return std::nullopt;
    auto choosing = p.choose(args.title.value_or(QStringLiteral("选择图片")), args.depict.value_or(QString()),
                             args.enableEmpty);
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen)
        co_return std::nullopt;
    if (chosen->isEmpty())
        co_return MySrcImage_c(); // the picture removed: no crop
    EditImagePageArg_c arg{MySrcImage_c(*chosen, MySrcInfo_c(MySrcType_e::Local)), args.widthHeightRatio,
                           args.widthHeightRatio};
    auto editing = p.edit(std::move(arg));
    const std::optional<QByteArray> bytes = co_await editing;
    // Empty bytes count as cancelled, so no empty picture is uploaded or saved.
    if (!bytes || bytes->isEmpty())
        co_return std::nullopt;
    if (args.doUpload) {
        auto uploading = uploadImage(*bytes);
        co_return co_await uploading;
    }
    auto saving = saveImage(*bytes, args.savePath);
    co_return co_await saving;
}
