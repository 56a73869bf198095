#pragma once

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <optional>

// Hash codes of records: stable across runs (the file cache keeps them in rows),
// additions wrap like the 64-bit integers they are.
namespace MyHash {

// FNV-1a over the UTF-16 code units, kept non-negative.
inline qint64 text(const QString &s)
{
    quint64 h = 14695981039346656037ull;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        h ^= quint64(u & 0xff);
        h *= 1099511628211ull;
        h ^= quint64(u >> 8);
        h *= 1099511628211ull;
    }
    return qint64(h & 0x7fffffffffffffffull);
}

inline qint64 integer(qint64 v)
{
    quint64 x = quint64(v);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return qint64(x & 0x7fffffffffffffffull);
}

inline qint64 real(double v)
{
    if (v == 0)
        v = 0; // -0.0 and 0.0 hash alike
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return integer(qint64(bits));
}

template<typename T, typename F>
qint64 optional(const std::optional<T> &v, F f)
{
    return v ? f(*v) : qint64(0x2545F4914F6CDD1Dll);
}

// a + b with wrap-around
inline qint64 add(qint64 a, qint64 b)
{
    return qint64(quint64(a) + quint64(b));
}

} // namespace MyHash
