/*
 * Splits and cleans file names, keeps joined paths inside a base folder, decodes bytes to text,
 * and sizes, lists, deletes and reads what is on disk. The folder checks first resolve links and
 * then compare the real paths as text. The strict decoders give the whole text or none, with the
 * reason in an optional error string; decodeFileText and decodeAnyText try them in turn and gather
 * the reasons. dirSize, listFiles and removeTree block, so the coroutines run them on a worker
 * thread and await the result.
 */
#include "quillon/util/files.h"

#include "quillon/util/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QStringConverter>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <unicode/ucnv.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSep(QChar c)
{
    return c == u'/' || c == u'\\';
}

// End of the last component: trailing separators skipped.
qsizetype nameEnd(const QString &path)
{
    // For "a/b//" this gives 3. An empty path, or one of separators alone, gives 0, which callers
    // must handle before they index end - 1.
    qsizetype end = path.size();
    while (end > 0 && isSep(path[end - 1]))
        --end;
    return end;
}

// Device names that Windows opens instead of a file, whatever the extension.
bool isWindowsReservedName(const QString &name)
{
    // The stem ends at the first dot, not the last, and loses its trailing spaces: "con .tar.gz"
    // becomes "con " and then "CON", which matches.
    QString stem = name.section(u'.', 0, 0);
    while (stem.endsWith(u' '))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
        QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem))
        return true;
    // The size test keeps the match to one digit: "COM1" is reserved, "COM10" and "COMA" are not.
    // It also guards the access to stem[3].
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT")) && stem[3] >= u'0'
        && stem[3] <= u'9';
}

// Works on the text alone: "a/../b" becomes "b" even if "a" is a link, so this cannot stand in for
// walkUnder.
QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// A plain text comparison, so both paths must already be resolved and free of "..".
bool isUnder(const QString &child, const QString &base, bool allowEqual)
{
    if (child == base)
        return allowEqual;
    // The closing slash keeps "/a/bc" from passing as a child of "/a/b". The root already ends in
    // one and must not get a second.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    return child.startsWith(prefix);
}

// The parent of a real (link-free) absolute path, as the system takes "..".
QString parentOf(const QString &real)
{
    // "/a" has its only slash at 0 and gives "/", and so does "/" itself, so going up from the
    // root stays at the root.
    const qsizetype cut = real.lastIndexOf(u'/');
    return cut <= 0 ? QStringLiteral("/") : real.left(cut);
}

QString childOf(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The real form of a path: the canonical path of its longest existing prefix, with the
// rest appended as written (cleaned).
QString realOfExistingPrefix(const QString &path)
{
    // A relative path is taken from the current folder. If /data/link points to /mnt/d, then
    // "/data/link/new/x" gives "/mnt/d/new/x" while "new" does not exist yet.
    QString existing = cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        // Names are taken off from the end, so each goes in front to keep the written order.
        rest.prepend(existing.mid(existing.lastIndexOf(u'/') + 1));
        existing = parentOf(existing);
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    // The canonical path is empty when the prefix cannot be resolved, for example because it has
    // just been removed. staysUnder takes the empty answer as a refusal.
    if (real.isEmpty())
        return {};
    for (const QString &part : std::as_const(rest))
        real = childOf(real, part);
    return real;
}

// Walks `relative` below the real base one component at a time, as the system would:
// an existing link is replaced by its canonical target and ".." goes to the parent of
// the real folder reached. None as soon as a step leaves the base, or at a link that
// cannot be resolved (dangling, or a loop).
std::optional<QString> walkUnder(const QString &realBase, const QString &relative)
{
    QString at = realBase;
    // Empty parts are skipped, so a leading slash does not restart at the root: "/etc" is walked
    // as "etc" below the base.
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // `at` holds no links here, so its textual parent is the real one. With /b/l linking
            // to /b/x/y, "l/../z" ends at /b/x/z, not at /b/z.
            at = parentOf(at);
        } else {
            at = childOf(at, part);
            const QFileInfo fi(at);
            // A component that does not exist is no link and stays as written, which lets paths to
            // files not yet made pass.
            if (fi.isSymLink()) {
                at = fi.canonicalFilePath();
                if (at.isEmpty())
                    return std::nullopt;
            }
        }
        // Tested after each step, not just at the end: with base /a/b, "../b/x" would finish
        // inside, but is refused at /a.
        if (!isUnder(at, realBase, true))
            return std::nullopt;
    }
    return at;
}

bool hasNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

std::optional<QString> qtDecode(QStringConverter::Encoding enc, QByteArrayView bytes, const char *what, QString *error)
{
    // Stateless, because the bytes are the whole text and nothing is carried over to a later call.
    QStringDecoder decoder(enc, QStringConverter::Flag::Stateless);
    QString out = decoder.decode(bytes);
    // The second test refuses surrogates without a partner, which would leave a string that is not
    // valid UTF-16.
    if (decoder.hasError() || !QStringView(out).isValidUtf16()) {
        if (error)
            *error = QStringLiteral("invalid %1 sequence").arg(QLatin1String(what));
        return std::nullopt;
    }
    // This is also what tells encodings apart: ASCII text stored as UTF-16 is valid UTF-8, but
    // full of NULs.
    if (hasNul(out)) {
        if (error)
            *error = QStringLiteral("%1 text holds a NUL character").arg(QLatin1String(what));
        return std::nullopt;
    }
    return out;
}

enum class Bom { None, Little, Big };

// The little-endian UTF-32 mark FF FE 00 00 starts with the UTF-16 one, so such input answers
// Little here too.
Bom utf16Bom(const QByteArray &b)
{
    if (b.startsWith("\xFF\xFE"))
        return Bom::Little;
    if (b.startsWith("\xFE\xFF"))
        return Bom::Big;
    return Bom::None;
}

Bom utf32Bom(const QByteArray &b)
{
    // The length is given because the mark holds zero bytes, at which a view made from the bare
    // literal would end. For the big-endian mark that view would be empty and match everything.
    if (b.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return Bom::Little;
    if (b.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return Bom::Big;
    return Bom::None;
}

std::optional<QString> decodeUnits(const QByteArray &bytes, int unit, QString *error)
{
    const bool is16 = unit == 2;
    const Bom bom = is16 ? utf16Bom(bytes) : utf32Bom(bytes);
    // A byte-order mark is exactly one unit wide, 2 or 4 bytes, and is not part of the text.
    const qsizetype skip = bom == Bom::None ? 0 : unit;
    const QByteArrayView body = QByteArrayView(bytes).sliced(skip);
    const char *what = is16 ? "UTF-16" : "UTF-32";
    // The mark is a whole unit, so a remainder means a cut last unit: 7 bytes of UTF-16 leave 1
    // over. The message gives the full input size, mark included.
    if (body.size() % unit != 0) {
        if (error)
            *error = QStringLiteral("%1 input of %2 bytes is cut").arg(QLatin1String(what)).arg(bytes.size());
        return std::nullopt;
    }
    QStringConverter::Encoding enc;
    // Input without a mark is read as little-endian.
    if (is16)
        enc = bom == Bom::Big ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    else
        enc = bom == Bom::Big ? QStringConverter::Utf32BE : QStringConverter::Utf32LE;
    return qtDecode(enc, body, what, error);
}

// Text that a person wrote: no control characters but line breaks and tabs, no
// unassigned, private-use or non-characters. Bytes of another encoding read as
// UTF-16 or UTF-32 seldom pass.
bool isPlausibleText(const QString &text)
{
    // Goes by code points, so a character outside the basic plane is judged as one and not as two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')
            continue;
        if (QChar::isNonCharacter(c))
            return false;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Other_Surrogate:
            return false;
        default:
            break;
        }
    }
    return true;
}

// Lets unique_ptr close the ICU converter on every way out of strictGbk.
struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};

} // namespace

// Accepts both kinds of separator and ignores trailing ones. "/a/b.tar.gz/" gives "b.tar.gz", or
// "b.tar" with removeEXT.
QString MyFiles::getFileName(const QString &path, bool removeEXT)
{
    qsizetype end = nameEnd(path);
    if (end == 0)
        return {};
    qsizetype start = end - 1;
    qsizetype dot = -1;
    // the name's final character never counts as its dot
    for (qsizetype i = end - 2; i >= 0 && !isSep(path[i]); --i) {
        // The walk runs backwards, so the first dot met is the last one in the name, and later
        // ones must not replace it.
        if (dot < 0 && path[i] == u'.')
            dot = i;
        start = i;
    }
    if (removeEXT && dot >= 0)
        end = dot;
    return path.mid(start, end - start);
}

// Expects a bare name, since separators are not looked at. "a.tar.gz" gives "gz"; "a." and
// ".profile" give none, because a dot at either end does not start an extension.
std::optional<QString> MyFiles::getFileNameEXT(const QString &name)
{
    if (name.isEmpty() || name.endsWith(u'.'))
        return std::nullopt;
    for (qsizetype i = name.size() - 2; i >= 1; --i)
        if (name[i] == u'.')
            return name.mid(i + 1);
    return std::nullopt;
}

// The result keeps its separator: "/a/b/" gives "/a/". A path with no folder part comes back
// unchanged.
QString MyFiles::getFileDirPath(const QString &path)
{
    for (qsizetype i = nameEnd(path) - 1; i >= 0; --i)
        if (isSep(path[i]))
            return path.left(i + 1);
    return path;
}

std::optional<QString> MyFiles::getFileMimeType(const QString &path, const std::optional<QByteArray> &headerBytes)
{
    const QMimeDatabase db;
    // The content outranks the name: PNG bytes in a file called "x.txt" give image/png.
    if (headerBytes && !headerBytes->isEmpty()) {
        const QMimeType byData = db.mimeTypeForData(*headerBytes);
        // text/plain is a guess about the bytes, not a signature
        if (byData.isValid() && !byData.isDefault() && byData.name() != QLatin1String("text/plain"))
            return byData.name();
    }
    // MatchExtension goes by the name alone, so the file need not exist. The default type means
    // that nothing matched and is reported as none.
    const QMimeType byName = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!byName.isValid() || byName.isDefault())
        return std::nullopt;
    return byName.name();
}

QString MyFiles::safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    // Walks code points so that a surrogate pair is copied whole.
    for (const char32_t c : name.toUcs4()) {
        if (c == u'/' || c == u'\\' || QChar::category(c) == QChar::Other_Control)
            out += u'_';
        else
            out += QString::fromUcs4(&c, 1);
    }
    // Must come before the dots test, which an empty name would also meet (0 dots, size 0) and
    // then stay empty.
    if (out.isEmpty())
        return QStringLiteral("_");
    // "." and ".." name folders, so a name of dots alone becomes as many underscores: ".." gives
    // "__".
    if (out.count(u'.') == out.size())
        return QString(out.size(), u'_');
    if (isWindowsReservedName(out))
        out.prepend(u'_');
    return out;
}

// Checks the form, not the value: 1 to 19 ASCII digits. Signs, spaces and digits of other scripts
// are refused, leading zeros pass.
bool MyFiles::isDecimalId(const QString &text)
{
    if (text.isEmpty() || text.size() > 19)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

namespace {

// True when base + "/" + relative, resolved as the system resolves it, stays inside the
// real base (or is the base itself, with allowBase).
bool staysUnder(const QString &base, const QString &relative, bool allowBase)
{
    if (base.isEmpty())
        return false;
    const QString realBase = realOfExistingPrefix(base);
    if (realBase.isEmpty())
        return false;
    // The walk has to start from the resolved base. Otherwise a base reached through a link would
    // never match the canonical targets found below it.
    const std::optional<QString> real = walkUnder(realBase, QDir::fromNativeSeparators(relative));
    return real && isUnder(*real, realBase, allowBase);
}

} // namespace

// The path comes back as joined, not in its resolved form. A relative part that leads back to the
// base, such as "a/..", gives none.
std::optional<QString> MyFiles::joinUnder(const QString &base, const QString &relative)
{
    // the base itself is no place to write
    if (!staysUnder(base, relative, false))
        return std::nullopt;
    return base + u'/' + relative;
}

std::optional<QString> MyFiles::makeFolderUnder(const QString &base, const QString &relative, QString *error)
{
    const auto refuse = [error](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Checked before mkpath so that no folder is made outside the base. The base itself is allowed
    // here, so an empty relative part works.
    if (!staysUnder(base, relative, true))
        return refuse(QStringLiteral("outside the folder"));
    const QString folder = base + u'/' + relative;
    // mkpath also makes missing parents and succeeds if the folder is already there.
    if (!QDir().mkpath(folder))
        return refuse(QStringLiteral("the folder cannot be made"));
    // now that it exists every part of it is real: a link put in meanwhile shows here
    if (!staysUnder(base, relative, true) || !QFileInfo(folder).isDir())
        return refuse(QStringLiteral("outside the folder"));
    return folder;
}

// Unlike joinUnder, both paths must exist, as a missing one has no canonical form and gives false.
// The base does not count as inside itself.
bool MyFiles::isInsideCanonical(const QString &path, const QString &base)
{
    const QString canonBase = QFileInfo(base).canonicalFilePath();
    const QString canonPath = QFileInfo(path).canonicalFilePath();
    if (canonBase.isEmpty() || canonPath.isEmpty())
        return false;
    return isUnder(canonPath, canonBase, false);
}

std::optional<QString> MyFiles::strictUtf8(const QByteArray &bytes, QString *error)
{
    return qtDecode(QStringConverter::Utf8, bytes, "UTF-8", error);
}

std::optional<QString> MyFiles::strictUtf16(const QByteArray &bytes, QString *error)
{
    return decodeUnits(bytes, 2, error);
}

std::optional<QString> MyFiles::strictUtf32(const QByteArray &bytes, QString *error)
{
    return decodeUnits(bytes, 4, error);
}

std::optional<QString> MyFiles::strictGbk(const QByteArray &bytes, QString *error)
{
    // One status runs through all the ICU calls. After a failure the later steps are skipped and
    // the test below reports the first error.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("GBK", &status));
    // By default ICU puts a substitute character in place of bad bytes; the stop callback turns
    // them into an error.
    if (U_SUCCESS(status))
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // GBK never gives more UTF-16 units than bytes
    QString out(bytes.size() + 1, Qt::Uninitialized);
    int32_t written = 0;
    if (U_SUCCESS(status))
        written = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
            bytes.constData(), int32_t(bytes.size()), &status);
    // ICU warnings are not failures and pass. A converter that could not be opened also ends here,
    // with ICU's error name in the message.
    if (U_FAILURE(status)) {
        if (error)
            *error = QStringLiteral("invalid GBK sequence (%1)").arg(QLatin1String(u_errorName(status)));
        return std::nullopt;
    }
    // Cuts the spare room off, leaving only the units that were written.
    out.truncate(written);
    if (hasNul(out)) {
        if (error)
            *error = QStringLiteral("GBK text holds a NUL character");
        return std::nullopt;
    }
    return out;
}

// UTF-16 and UTF-32 are tried only if their mark is present. Success shows in `text` alone, since
// `failures` keeps the attempts made before it. Empty input is valid UTF-8 and gives an empty
// text.
MyFiles::Decoded MyFiles::decodeFileText(const QByteArray &bytes)
{
    Decoded d;
    QString err;
    if ((d.text = strictUtf8(bytes, &err)))
        return d;
    d.failures.push_back({QStringLiteral("utf-8 decode faild"), err});
    // Little-endian UTF-32 input enters here as well. After the 2-byte mark its next unit is 00
    // 00, a NUL, so strictUtf16 refuses it and the UTF-32 branch gets its turn.
    if (utf16Bom(bytes) != Bom::None) {
        if ((d.text = strictUtf16(bytes, &err)))
            return d;
        d.failures.push_back({QStringLiteral("utf-16 decode faild"), err});
    }
    if (utf32Bom(bytes) != Bom::None) {
        if ((d.text = strictUtf32(bytes, &err)))
            return d;
        d.failures.push_back({QStringLiteral("utf-32 decode faild"), err});
    }
    if ((d.text = strictGbk(bytes, &err)))
        return d;
    d.failures.push_back({QStringLiteral("gbk decode faild"), err});
    return d;
}

// Differs from decodeFileText in trying UTF-16 and UTF-32 without a mark too, where the result
// must then look like written text.
MyFiles::Decoded MyFiles::decodeAnyText(const QByteArray &bytes)
{
    Decoded d;
    QString err;
    if ((d.text = strictUtf8(bytes, &err)))
        return d;
    d.failures.push_back({QStringLiteral("utf-8 decode faild"), err});

    const auto wide = [&](int unit, const char *prefix) {
        const bool marked = (unit == 2 ? utf16Bom(bytes) : utf32Bom(bytes)) != Bom::None;
        std::optional<QString> t = decodeUnits(bytes, unit, &err);
        // A mark is evidence enough. Without one, bytes of another encoding can decode without
        // error, so the characters themselves are judged.
        if (t && !marked && !isPlausibleText(*t)) {
            err = QStringLiteral("not text without a byte-order mark");
            t.reset();
        }
        if (!t)
            d.failures.push_back({QString::fromLatin1(prefix), err});
        return t;
    };
    // The bytes 61 00 62 00 fail as UTF-8 because of their NULs, then decode here as "ab".
    if ((d.text = wide(2, "utf-16 decode faild")))
        return d;
    if ((d.text = wide(4, "utf-32 decode faild")))
        return d;
    if ((d.text = strictGbk(bytes, &err)))
        return d;
    d.failures.push_back({QStringLiteral("gbk decode faild"), err});
    return d;
}

MyFiles::DirSize MyFiles::dirSize(const QString &folder)
{
    namespace fs = std::filesystem;
    DirSize out;
    // without its trailing separator, so that a link in the folder's place is seen as
    // one and never walked into
    const fs::path root(QFile::encodeName(QDir::cleanPath(folder)).toStdString());
    std::error_code ec;
    // symlink_status looks at the link itself. A link, a plain file or a missing folder gives 0
    // bytes and no error.
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        return out;
    // With no options set, links to folders are not entered and a folder that may not be read is
    // an error, not skipped.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    const fs::recursive_directory_iterator end;
    while (!ec && it != end) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        // The status is the entry's own, so a link to a file adds nothing.
        if (fs::is_regular_file(st)) {
            const auto len = it->file_size(ec);
            if (ec)
                break;
            out.bytes += qint64(len);
        }
        // The error_code form does not throw. A failure ends the loop, and the bytes counted so
        // far are returned with the error.
        it.increment(ec);
    }
    if (ec)
        out.error = QString::fromStdString(ec.message());
    return out;
}

QStringList MyFiles::listFiles(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    // Only this folder's own entries, sorted by name. System adds special files such as pipes and
    // sockets; links are left out.
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    out.reserve(entries.size());
    for (const QFileInfo &fi : entries)
        out.push_back(fi.absoluteFilePath());
    return out;
}

bool MyFiles::removeTree(const QString &path, QString *error)
{
    const QFileInfo fi(path);
    bool ok = true;
    // The link test comes first because exists() and isDir() follow links: a dangling link would
    // seem absent, and a link to a folder would be taken for the folder. Only the link is removed.
    if (fi.isSymLink() || (fi.exists() && !fi.isDir())) {
        QFile f(path);
        ok = f.remove();
        if (!ok && error)
            *error = f.errorString();
    } else if (fi.isDir()) {
        // removeRecursively never follows links into other folders
        ok = QDir(path).removeRecursively();
        if (!ok && error)
            *error = QStringLiteral("some entries could not be removed");
    }
    // A path that does not exist counts as removed.
    return ok;
}

// The folder is taken by value, so the coroutine and the worker each hold their own copy. After an
// error the caller still gets the partial size; the error goes only to the log.
QCoro::Task<qint64> MyFiles::getDirSize(QString folder)
{
    auto work = QtConcurrent::run([folder] { return dirSize(folder); });
    const DirSize size = co_await work;
    if (size.error)
        MyLogger::global().severe(MyLogItem(QStringLiteral("获取目录大小出错"), {*size.error, folder}));
    co_return size.bytes;
}

QCoro::Task<QStringList> MyFiles::listFilesAsync(QString folder)
{
    auto work = QtConcurrent::run([folder] { return listFiles(folder); });
    co_return co_await work;
}

// The log is a reference used after the wait, so it must outlive the coroutine. The path is a copy
// and need not.
QCoro::Task<bool> MyFiles::deleteTree(QString path, const MyLogger &log)
{
    auto work = QtConcurrent::run([path] {
        QString error;
        const bool ok = removeTree(path, &error);
        return std::pair<bool, QString>(ok, error);
    });
    const auto result = co_await work;
    if (!result.first)
        log.severe(MyLogItem(QStringLiteral("文件删除失败"), {result.second, path}));
    co_return result.first;
}

// QFileInfo follows links, so a link to a regular file counts as a file.
bool MyFiles::isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Compares text only, so the caller must pass a resolved path. The character after the prefix is
// checked so that "/devices" does not match "/dev".
bool MyFiles::isSystemPath(const QString &realPath)
{
    for (const QLatin1StringView folder : {QLatin1StringView("/proc"), QLatin1StringView("/sys"), QLatin1StringView("/dev")})
        if (realPath.startsWith(folder) && (realPath.size() == folder.size() || realPath[folder.size()] == u'/'))
            return true;
    return false;
}

MyFiles::BoundedRead MyFiles::readRegularFile(const QString &path, qint64 maxBytes)
{
    BoundedRead r;
    // non-blocking, so that opening a pipe does not wait for a writer
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.error = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    // Asks the open descriptor, not the path, so the answer is about the very file that is read
    // below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        r.error = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.notRegular = true;
        r.error = QStringLiteral("not a regular file");
        return r;
    }
    const auto refuseSize = [&r, maxBytes] {
        r.tooLarge = true;
        r.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    };
    if (st.st_size > maxBytes) {
        refuseSize();
        return r;
    }
    // the size may have grown since, or be unknown (the system's own files say 0)
    QByteArray bytes;
    // One byte over the reported size lets the end be seen without growing the buffer, and one
    // byte over the limit proves a file too large. With a limit of 10000 and a reported size of 0,
    // the buffer starts at 4096.
    bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qMax<qint64>(st.st_size + 1, 4096))));
    qsizetype got = 0;
    for (;;) {
        // A full buffer is grown or refused before reading, so read is never asked for 0 bytes and
        // its 0 can only mean the end. In the example the buffer goes 4096, 8192, 10001.
        if (got == bytes.size()) {
            if (got > maxBytes) {
                refuseSize();
                return r;
            }
            bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qint64(bytes.size()) * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // A signal interrupted the read before any data came; nothing is lost, so it is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.error = QString::fromLocal8Bit(std::strerror(errno));
            return r;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes) {
        refuseSize();
        return r;
    }
    // The bytes are handed over only here, so a refused or failed read returns none of the data
    // read so far.
    bytes.resize(got);
    r.bytes = std::move(bytes);
    return r;
}
