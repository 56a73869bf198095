#pragma once

#include "database/sql/singletion.h"
#include "quillon/util/setting_codec.h"

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

// Typed readers of settings rows. Each calls the setter at most once, with the
// parsed value, and gives the setter's result (true for a setter without one)
// when it was called; a missing row, a row without value or a value that does
// not parse calls nothing and gives nothing (false).
class WvnParse_c {
public:
    // The row's value text, when there is one.
    static std::optional<QString> value(const std::optional<SingletionEntityDB> &row)
    {
        return row ? row->info.data : std::nullopt;
    }

    // Exactly "true" or "false"; with onlyAvail, only the value equal to it reaches the setter.
    template<class F>
    static auto parseSingletionEntityDB_bool(
        const std::optional<SingletionEntityDB> &row, F &&setter, std::optional<bool> onlyAvail = std::nullopt)
    {
        std::optional<bool> v;
        if (const auto text = value(row))
            v = MySettingCodec<bool>::value(*text);
        if (v && onlyAvail && *onlyAvail != *v)
            v.reset();
        return apply(v, std::forward<F>(setter));
    }

    // The parser's value, when it gives one.
    template<class P, class F>
    static auto parseSingletionEntityDB(const std::optional<SingletionEntityDB> &row, P &&parser, F &&setter)
    {
        using V = typename std::invoke_result_t<P, const QString &>::value_type;
        std::optional<V> v;
        if (const auto text = value(row))
            v = parser(*text);
        return apply(v, std::forward<F>(setter));
    }

    template<class F> static auto parseSingletionEntityDB_int(const std::optional<SingletionEntityDB> &row, F &&setter)
    {
        return parseSingletionEntityDB(row, &toInt, std::forward<F>(setter));
    }

    template<class F>
    static auto parseSingletionEntityDB_double(const std::optional<SingletionEntityDB> &row, F &&setter)
    {
        return parseSingletionEntityDB(row, &toDouble, std::forward<F>(setter));
    }

    // The value read as an integer code and mapped by the converter (an enumeration's code-to-member).
    template<class C, class F>
    static auto parseSingletionEntityDB_fromInt(const std::optional<SingletionEntityDB> &row, C &&converter, F &&setter)
    {
        using V = typename std::invoke_result_t<C, qint64>::value_type;
        std::optional<V> v;
        if (const auto text = value(row))
            if (const auto code = toInt(*text))
                v = converter(*code);
        return apply(v, std::forward<F>(setter));
    }

    static std::optional<qint64> toInt(const QString &text);
    static std::optional<double> toDouble(const QString &text);

private:
    template<class V, class F> static auto apply(const std::optional<V> &v, F &&setter)
    {
        using R = std::invoke_result_t<F, V>;
        if constexpr (std::is_void_v<R>) {
            if (!v)
                return false;
            setter(*v);
            return true;
        } else {
            if (!v)
                return std::optional<R>();
            return std::optional<R>(setter(*v));
        }
    }
};
