#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class MyLogger;

// Rules about paths, names and file contents that every layer shares: name and
// folder parts of paths, safe names for outside text, MIME types, text decoding,
// folder sizes, listings and deletions. The blocking forms never log; the
// asynchronous ones run the blocking form on a worker and log on the caller's thread.
class MyFiles {
public:
    // The last component of a path, either separator, trailing separators skipped;
    // with removeEXT the part before its last dot (a final dot is kept).
    static QString getFileName(const QString &path, bool removeEXT = false);
    // The text after the last dot, or none (a leading or final dot does not count).
    static std::optional<QString> getFileNameEXT(const QString &name);
    // The folder part with its closing separator; a path without a separator unchanged.
    static QString getFileDirPath(const QString &path);
    // From the leading bytes when they match a known signature, else from the name's
    // extension; none when neither is known.
    static std::optional<QString> getFileMimeType(
        const QString &path, const std::optional<QByteArray> &headerBytes = std::nullopt);

    // One path component made of outside text (a song's name, a tag, a service
    // reply): separators and control characters become "_", a name of dots only
    // and a name reserved on Windows are changed, an empty name becomes "_".
    static QString safeFileName(const QString &name);
    // True when the text is already a safe single component.
    static bool isSafeFileName(const QString &name) { return !name.isEmpty() && safeFileName(name) == name; }
    // True for a non-empty text of the digits 0-9 only.
    static bool isDecimalId(const QString &text);
    // A regular file (after links) exists at the path.
    static bool isFile(const QString &path);
    // True for a real path (links resolved) at or below /proc, /sys or /dev: the
    // system's views of processes and devices, never a user's file.
    static bool isSystemPath(const QString &realPath);

    // A regular file's bytes, links followed, when it holds at most maxBytes. Anything
    // else is refused without reading it (a pipe would block, a device never end) and
    // `error` says why. Blocking.
    struct BoundedRead {
        std::optional<QByteArray> bytes;
        QString error;
        bool notRegular = false; // a folder, a pipe, a device
        bool tooLarge = false;
    };
    static BoundedRead readRegularFile(const QString &path, qint64 maxBytes);
    // base + "/" + relative, as plain text, when the path it names lies strictly inside
    // base as the system resolves it: each existing link on the way is followed and
    // ".." goes to the real parent, and no step may leave the real base. None when it
    // would leave it. Reads the disk (links): blocking.
    static std::optional<QString> joinUnder(const QString &base, const QString &relative);
    // Creates the folder base + "/" + relative (the base itself too) with its parents;
    // its path, or none (and why) when it would leave base as joinUnder resolves it, or
    // cannot be made. Blocking.
    static std::optional<QString> makeFolderUnder(const QString &base, const QString &relative,
                                                  QString *error = nullptr);
    // True when the existing path, links resolved, lies strictly inside the existing base.
    static bool isInsideCanonical(const QString &path, const QString &base);

    // One failed decoding step: its log prefix and what went wrong.
    struct DecodeFailure {
        QString prefix;
        QString error;
    };
    struct Decoded {
        std::optional<QString> text;
        QList<DecodeFailure> failures;
    };
    // A file's bytes: strict UTF-8; UTF-16, then UTF-32 when a byte-order mark says
    // so; strict GBK.
    static Decoded decodeFileText(const QByteArray &bytes);
    // Bytes of unknown origin: strict UTF-8, UTF-16, UTF-32, strict GBK, the first
    // that decodes; without a byte-order mark the UTF-16 and UTF-32 readings (little
    // endian) count only when they give plausible text.
    static Decoded decodeAnyText(const QByteArray &bytes);

    // The strict decoders; none on any invalid sequence or on a NUL character.
    static std::optional<QString> strictUtf8(const QByteArray &bytes, QString *error = nullptr);
    static std::optional<QString> strictUtf16(const QByteArray &bytes, QString *error = nullptr);
    static std::optional<QString> strictUtf32(const QByteArray &bytes, QString *error = nullptr);
    static std::optional<QString> strictGbk(const QByteArray &bytes, QString *error = nullptr);

    struct DirSize {
        qint64 bytes = 0;
        std::optional<QString> error; // the walk ended early
    };
    // Total length of the files below a folder, links not followed; 0 for a
    // missing folder. Blocking.
    static DirSize dirSize(const QString &folder);
    // The files (not links, not folders) directly in a folder, as absolute paths by name. Blocking.
    static QStringList listFiles(const QString &folder);
    // Removes a file, a link (never what it points to) or a folder with everything
    // below it; true when nothing is left. Blocking.
    static bool removeTree(const QString &path, QString *error = nullptr);

    // dirSize on a worker; a walk that ends early logs SEVERE "获取目录大小出错" on
    // the global logger and gives the sum so far.
    static QCoro::Task<qint64> getDirSize(QString folder);
    static QCoro::Task<QStringList> listFilesAsync(QString folder);
    // removeTree on a worker; a failure logs SEVERE "文件删除失败" on the logger given.
    static QCoro::Task<bool> deleteTree(QString path, const MyLogger &log);
};
