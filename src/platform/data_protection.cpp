#include "platform/data_protection.h"

#include "platform/folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>

const QString DataProtection::marker = QStringLiteral("wvnp1:");

namespace {

constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;

QMutex g_mutex;
QByteArray g_key;
QString g_keyPath;

QByteArray loadOrCreateKey()
{
    const QString path = DataProtection::keyFile();
    if (!g_key.isEmpty() && g_keyPath == path)
        return g_key;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = f.readAll();
        if (k.size() == kKeyLen) {
            g_key = k;
            g_keyPath = path;
            return g_key;
        }
    }
    QByteArray k(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(k.data()), kKeyLen) != 1)
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(k);
    if (!out.commit())
        return {};
    ::chmod(QFile::encodeName(path).constData(), 0600);
    g_key = k;
    g_keyPath = path;
    return g_key;
}

} // namespace

QString DataProtection::keyFile()
{
    return Folders::config() + QStringLiteral("/protect.key");
}

void DataProtection::resetForTests()
{
    QMutexLocker lock(&g_mutex);
    g_key.clear();
    g_keyPath.clear();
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
    RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceLen);
    QByteArray out(in.size() + kTagLen, '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                      reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()));
    total = len;
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len);
    total += len;
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, out.data() + total);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(total + kTagLen);
    return marker + QString::fromLatin1((nonce + out).toBase64());
}

std::optional<QString> DataProtection::unprotect(const QString &text)
{
    if (!isProtected(text))
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(text.mid(marker.size()).toLatin1());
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

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                      reinterpret_cast<const unsigned char *>(body.constData()), int(body.size()));
    total = len;
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data());
    const int ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len);
    EVP_CIPHER_CTX_free(ctx);
    if (ok != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

std::optional<QString> DataProtection::readStored(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    return unprotect(stored);
}
