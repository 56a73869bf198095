/*
 * Encrypts short texts with AES-256-GCM under one key file per user, and opens them again.
 * protect() and unprotect() take the mutex, get the key from loadOrCreateKey(), and run OpenSSL
 * through a CipherCtx that frees itself. The key is read from disk once and then cached with its
 * path; a missing file is created through a temporary file and a hard link, so processes that
 * start together end up with the same key. Failures reach the caller as nullopt, and key file
 * problems are also logged.
 */
#include "platform/data_protection.h"

#include "platform/folders.h"
#include "platform/platform_log.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Stored values are recognised by this prefix alone. If it changed, readStored() would hand out
// existing protected values as if they were plain text.
const QString DataProtection::marker = QStringLiteral("wvnp1:");

namespace {

constexpr int kKeyLen = 32;
// The decoded layout is nonce, cipher text, tag, so these lengths are part of the stored format:
// changing one makes existing values unreadable.
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;

// Guards the cached key, its path and the last failure. It is not recursive and is held while the
// key is loaded and failures are logged, so nothing called from there may call back into protect()
// or unprotect().
QMutex g_mutex;
QByteArray g_key;
QString g_keyPath;

QString g_lastFailure;

// Once per distinct failure: every protected read and write asks for the key.
void keyFailure(const QString &path, const QString &why)
{
    const QString failure = path + u'\n' + why;
    if (failure == g_lastFailure)
        return;
    g_lastFailure = failure;
    PlatformLog::severe(QStringLiteral("Data protection key unusable"), {why, path});
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

enum class KeyRead { Ok, Absent, Failed };

KeyRead readKey(const QByteArray &path, QByteArray &key, QString &why)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that does not exist counts as absent and allows a new key; a permission
        // error, for example, is a failure.
        if (errno == ENOENT)
            return KeyRead::Absent;
        why = QStringLiteral("cannot open: ") + errnoText();
        return KeyRead::Failed;
    }
    QByteArray k(kKeyLen + 1, '\0'); // one more, to tell a longer file
    qsizetype got = 0;
    // A read may return fewer bytes than asked, so it repeats until the end of the file or until
    // 33 bytes are in, which is enough to know the file is too long.
    while (got < k.size()) {
        const ssize_t n = ::read(fd, k.data() + got, size_t(k.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The error text is taken before close(), which may change errno.
            why = QStringLiteral("cannot read: ") + errnoText();
            ::close(fd);
            return KeyRead::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != kKeyLen) {
        why = got > kKeyLen ? QStringLiteral("the key file is longer than %1 bytes").arg(kKeyLen)
                            : QStringLiteral("the key file holds %1 bytes, not %2").arg(got).arg(kKeyLen);
        return KeyRead::Failed;
    }
    k.resize(kKeyLen);
    key = k;
    return KeyRead::Ok;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // write() may accept only part of the data, so it continues from the first unwritten byte and
    // retries when a signal interrupts it.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

enum class KeyMade { Ok, Exists, Failed };

// Writes a new key beside the path and links it in only where no file is: a key
// that exists is never replaced, and no reader ever sees a half-written key.
KeyMade createKey(const QString &path, QByteArray &key, QString &why)
{
    QByteArray k(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(k.data()), kKeyLen) != 1) {
        why = QStringLiteral("no random bytes for a key");
        return KeyMade::Failed;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The temporary file sits in the key's own folder because a hard link cannot cross file
    // systems. mkstemp fills in the X characters in place, so temp afterwards holds the real name
    // for link and unlink.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0) {
        why = QStringLiteral("cannot create a key file: ") + errnoText();
        return KeyMade::Failed;
    }
    // The data is synced before the link gives it its final name, so that name does not appear
    // ahead of the key's contents.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, k) && ::fsync(fd) == 0;
    if (!written)
        why = QStringLiteral("cannot write the key file: ") + errnoText();
    ::close(fd);
    KeyMade made = KeyMade::Failed;
    if (written) {
        // link() fails with EEXIST where rename() would replace the existing file. The temporary
        // name is removed afterwards in either case; a linked key lives on under its final name.
        if (::link(temp.constData(), QFile::encodeName(path).constData()) == 0)
            made = KeyMade::Ok;
        else if (errno == EEXIST)
            made = KeyMade::Exists; // another process made one first
        else
            why = QStringLiteral("cannot place the key file: ") + errnoText();
    }
    ::unlink(temp.constData());
    if (made == KeyMade::Ok)
        key = k;
    return made;
}

// The key, made only when its file is absent. A key file that cannot be read or
// is damaged is reported and kept: replacing it would lose every protected value.
QByteArray loadOrCreateKey()
{
    const QString path = DataProtection::keyFile();
    // The path is compared too, so a moved config folder leads to a fresh load instead of the old
    // folder's key.
    if (!g_key.isEmpty() && g_keyPath == path)
        return g_key;
    const QByteArray native = QFile::encodeName(path);
    QByteArray key;
    QString why;
    KeyRead read = readKey(native, key, why);
    if (read == KeyRead::Absent) {
        switch (createKey(path, key, why)) {
        case KeyMade::Ok: read = KeyRead::Ok; break;
        // Another process won the race, so its key is read and the one generated here is dropped;
        // both then protect with the same key.
        case KeyMade::Exists: read = readKey(native, key, why); break;
        case KeyMade::Failed: read = KeyRead::Failed; break;
        }
        if (read == KeyRead::Absent) { // made and gone again at once
            read = KeyRead::Failed;
            why = QStringLiteral("the key file vanished");
        }
    }
    if (read != KeyRead::Ok) {
        keyFailure(path, why);
        return {};
    }
    // After a success the same failure is logged again if it comes back.
    g_lastFailure.clear();
    g_key = key;
    g_keyPath = path;
    return g_key;
}

// An AES-256-GCM context, freed on every path.
struct CipherCtx {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
    CipherCtx() = default;
    CipherCtx(const CipherCtx &) = delete;
    CipherCtx &operator=(const CipherCtx &) = delete;
};

const unsigned char *bytes(const QByteArray &b)
{
    // constData() avoids the deep copy that data() makes when the array is shared, as the returned
    // key is with the cache.
    return reinterpret_cast<const unsigned char *>(b.constData());
}

unsigned char *bytes(QByteArray &b)
{
    return reinterpret_cast<unsigned char *>(b.data());
}

} // namespace

QString DataProtection::keyFile()
{
    return Folders::config() + QStringLiteral("/protect.key");
}

void DataProtection::resetForTests()
{
    // Only the memory is cleared; the key file stays and is read again on next use.
    QMutexLocker lock(&g_mutex);
    g_key.clear();
    g_keyPath.clear();
    g_lastFailure.clear();
}

bool DataProtection::isProtected(const QString &text)
{
    return text.startsWith(marker);
}

std::optional<QString> DataProtection::protect(const QString &plain)
{
    QMutexLocker lock(&g_mutex);
    const QByteArray key = loadOrCreateKey();
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray in = plain.toUtf8();
    QByteArray nonce(kNonceLen, '\0');
    // GCM must not see the same nonce twice under one key, so each call draws a new one.
    // Protecting the same text twice therefore gives different results.
    if (RAND_bytes(bytes(nonce), kNonceLen) != 1)
        return std::nullopt;
    QByteArray out(in.size() + kTagLen, '\0');

    CipherCtx c;
    int len = 0, total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce set, since that call reads as many nonce bytes as the length says.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(c.ctx, bytes(out), &len, bytes(in), int(in.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1)
        return std::nullopt;
    total += len;
    // The tag exists only after the final step, and goes right behind the cipher text. For "abc"
    // that makes 12 + 3 + 16 = 31 bytes, or 44 base64 characters after the 6 of the marker.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, bytes(out) + total) != 1)
        return std::nullopt;
    out.resize(total + kTagLen);
    return marker + QString::fromLatin1((nonce + out).toBase64());
}

std::optional<QString> DataProtection::unprotect(const QString &text)
{
    if (!isProtected(text))
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(text.mid(marker.size()).toLatin1());
    // 28 bytes is the form of an empty text; anything shorter would give body a negative length.
    if (raw.size() < kNonceLen + kTagLen)
        return std::nullopt;
    QMutexLocker lock(&g_mutex);
    const QByteArray key = loadOrCreateKey();
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray nonce = raw.left(kNonceLen);
    const QByteArray body = raw.mid(kNonceLen, raw.size() - kNonceLen - kTagLen);
    QByteArray tag = raw.right(kTagLen);
    QByteArray out(body.size() + 16, '\0');

    CipherCtx c;
    int len = 0, total = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(c.ctx, bytes(out), &len, bytes(body), int(body.size())) != 1)
        return std::nullopt;
    total = len;
    // The expected tag must be set before the final step, which checks it. Until that succeeds,
    // out holds unverified text and must not be returned.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) != 1)
        return std::nullopt;
    // a wrong tag (altered text or another key) fails here
    if (EVP_DecryptFinal_ex(c.ctx, bytes(out) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

std::optional<QString> DataProtection::readStored(const QString &stored)
{
    // A value without the marker comes back unchanged, so nullopt here means only that a protected
    // value could not be opened.
    if (!isProtected(stored))
        return stored;
    return unprotect(stored);
}
