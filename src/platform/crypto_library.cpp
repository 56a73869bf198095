// OpenSSL's libcrypto (AES-GCM for the per-user data protection, RSA for the WebDAV
// store's old passwords) is opened by the first call into it, not linked: a start
// that reads no protected value never loads it.
#include "platform/lazy_library.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace {

// The one library object that every forward below names, so they all share a single libcrypto. It
// has internal linkage, which means other sources reach the library only through the forwarded
// functions and never through this object.
LazyLibrary g_crypto{WVN_SONAME_CRYPTO};

} // namespace

// Each entry gives the library object, the return type, OpenSSL's own function name, the parameter
// list and the same parameters again as call arguments. The names and types have to agree with the
// included OpenSSL headers, because callers such as data_protection.cpp compile against those
// headers and call the functions by their usual names. The argument list must keep the order of
// the parameters: two neighbouring int values swapped there, such as type and arg of
// EVP_CIPHER_CTX_ctrl, would still compile. Since libcrypto is not linked, code that starts to use
// another of its functions needs a matching entry here, or that call has no definition to link to.
WVN_FORWARD(g_crypto, int, RAND_bytes, (unsigned char *buf, int num), (buf, num))
WVN_FORWARD(g_crypto, const EVP_CIPHER *, EVP_aes_256_gcm, (void), ())
WVN_FORWARD(g_crypto, EVP_CIPHER_CTX *, EVP_CIPHER_CTX_new, (void), ())
WVN_FORWARD(g_crypto, void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * c), (c))
WVN_FORWARD(g_crypto, int, EVP_CIPHER_CTX_ctrl, (EVP_CIPHER_CTX * ctx, int type, int arg, void *ptr),
            (ctx, type, arg, ptr))
WVN_FORWARD(g_crypto, int, EVP_EncryptInit_ex,
            (EVP_CIPHER_CTX * ctx, const EVP_CIPHER *cipher, ENGINE *impl, const unsigned char *key,
             const unsigned char *iv),
            (ctx, cipher, impl, key, iv))
WVN_FORWARD(g_crypto, int, EVP_EncryptUpdate,
            (EVP_CIPHER_CTX * ctx, unsigned char *out, int *outl, const unsigned char *in, int inl),
            (ctx, out, outl, in, inl))
WVN_FORWARD(g_crypto, int, EVP_EncryptFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char *out, int *outl),
            (ctx, out, outl))
WVN_FORWARD(g_crypto, int, EVP_DecryptInit_ex,
            (EVP_CIPHER_CTX * ctx, const EVP_CIPHER *cipher, ENGINE *impl, const unsigned char *key,
             const unsigned char *iv),
            (ctx, cipher, impl, key, iv))
WVN_FORWARD(g_crypto, int, EVP_DecryptUpdate,
            (EVP_CIPHER_CTX * ctx, unsigned char *out, int *outl, const unsigned char *in, int inl),
            (ctx, out, outl, in, inl))
WVN_FORWARD(g_crypto, int, EVP_DecryptFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char *outm, int *outl),
            (ctx, outm, outl))
WVN_FORWARD(g_crypto, BIO *, BIO_new_mem_buf, (const void *buf, int len), (buf, len))
WVN_FORWARD(g_crypto, int, BIO_free, (BIO * a), (a))
WVN_FORWARD(g_crypto, EVP_PKEY *, PEM_read_bio_PrivateKey, (BIO * bp, EVP_PKEY **x, pem_password_cb *cb, void *u),
            (bp, x, cb, u))
WVN_FORWARD(g_crypto, void, EVP_PKEY_free, (EVP_PKEY * pkey), (pkey))
WVN_FORWARD(g_crypto, EVP_PKEY_CTX *, EVP_PKEY_CTX_new, (EVP_PKEY * pkey, ENGINE *e), (pkey, e))
WVN_FORWARD(g_crypto, void, EVP_PKEY_CTX_free, (EVP_PKEY_CTX * ctx), (ctx))
WVN_FORWARD(g_crypto, int, EVP_PKEY_decrypt_init, (EVP_PKEY_CTX * ctx), (ctx))
WVN_FORWARD(g_crypto, int, EVP_PKEY_CTX_set_rsa_padding, (EVP_PKEY_CTX * ctx, int pad_mode), (ctx, pad_mode))
WVN_FORWARD(g_crypto, int, EVP_PKEY_decrypt,
            (EVP_PKEY_CTX * ctx, unsigned char *out, size_t *outlen, const unsigned char *in, size_t inlen),
            (ctx, out, outlen, in, inlen))
