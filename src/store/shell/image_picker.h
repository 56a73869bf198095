#pragma once

#include "quillon/util/src_image.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The argument of the crop page ("/global/editImage").
struct EditImagePageArg_c {
    MySrcImage_c image;
    std::optional<double> initialAspectRatio; // width over height when the editor opens
    std::optional<double> aspectRatio;        // kept while cropping; none: free
};

// The program's picture chooser: a local picture (or none) through the crop page,
// then uploaded to the service's object storage or saved to a file. What it asks
// of the user goes through ports the application root installs, so the flow runs
// headless in tests.
class MyImagePicker_c {
public:
    struct Ports {
        // false when the user is not signed in (and the sign-in offer was shown)
        std::function<bool()> assertLogin;
        // the selection sheet: a picked file's path, "" for "移除原有图片", none when dismissed
        std::function<QCoro::Task<std::optional<QString>>(QString title, QString depict, bool enableEmpty)> choose;
        // the crop page's result: the cropped picture's bytes, none when cancelled or failed
        std::function<QCoro::Task<std::optional<QByteArray>>(EditImagePageArg_c arg)> edit;
        // the source store's file for edited pictures
        std::function<QString()> tempFilePath;
    };
    static void setPorts(Ports ports);

    struct Args {
        std::optional<QString> title; // "选择图片" when none
        std::optional<QString> depict;
        bool doUpload = true;
        bool enableEmpty = false;
        std::optional<QString> savePath;
        std::optional<double> widthHeightRatio;
    };
    // A new picture source; the empty source when the user removed the picture;
    // none when anything was cancelled or failed.
    static QCoro::Task<std::optional<MySrcImage_c>> localImagePicker(Args args);
    // The bytes in the object storage, under the loading box (closed also on failure).
    static QCoro::Task<std::optional<MySrcImage_c>> uploadImage(QByteArray bytes);
    // Writes the bytes (folders made) on a worker; the saved file's source, Local for
    // a given path, LocalCache for the temporary file; none with the log and toast.
    static QCoro::Task<std::optional<MySrcImage_c>> saveImage(QByteArray bytes, std::optional<QString> savePath);
};
