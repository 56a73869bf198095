#pragma once

#include "quillon/util/net.h"
#include "quillon/util/src.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// Puts a file into the maker's object storage: the service hands out a presigned
// URL for the file's digests (or says it already holds the file), the bytes go there
// by PUT, and for music and pictures the service hands out the download URL.
class WvnCosUpload_c {
public:
    static constexpr int typeFile = 1;     // music-cloud audio and pictures: a download URL follows
    static constexpr int typeErrorLog = 11;
    static constexpr int typeInfoLog = 12;

    static const MyErrTipStr_c &uploadUrlTips();
    static const MyErrTipStr_c &downloadUrlTips();

    // Whole seconds of (MiB × 20), at least 20 s.
    static std::chrono::milliseconds sendTimeout(qint64 size);

    // The size, lower-case MD5 and SHA-1, and the leading bytes of a file or of bytes,
    // computed on a worker; a file is read in pieces, never whole. None when the
    // file cannot be read.
    struct Digests {
        qint64 size = 0;
        QString md5;
        QString sha1;
        QByteArray head; // the leading bytes, for the MIME type
    };
    static QCoro::Task<std::optional<Digests>> digestsOf(std::optional<QString> file, std::optional<QByteArray> bytes);

    // Sends the file (or in_data) unless the service holds it already: the name it is
    // stored under, or none when it was not stored. Failures are logged as cos_upload's.
    static QCoro::Task<std::optional<QString>> store(std::optional<QString> file, std::optional<QByteArray> in_data,
                                                     int fileType, bool doErrTip, MyProgressFn onSendProgress);

    // A MyCos source of the download URL, or none (always none for types other than 1).
    // `in_data` is sent instead of the file's content when given.
    static QCoro::Task<std::optional<MySrcPlain_c>> cos_upload(std::optional<QString> file,
                                                                std::optional<QByteArray> in_data = std::nullopt,
                                                                int fileType = typeFile, bool doErrTip = true,
                                                                MyProgressFn onSendProgress = {});
};
