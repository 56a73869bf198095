#pragma once

#include <QString>

#include <optional>

// The text form of a value in a settings row: MySettingCodec<T>::text gives the row's
// text (none deletes the row), MySettingCodec<T>::value reads a stored text back (none:
// it does not parse, and the setting keeps its value). Stored files rely on these
// forms: "true"/"false", decimal numbers (a real keeps its point: 5 is "5.0"), an
// enumeration's stored code, a record's JSON text.
//
// The forms of the plain types are here; a store's own type declares its
// specialization beside the type (MySettingCodes for an enumeration stored as a code).
template<class T> struct MySettingCodec;

template<> struct MySettingCodec<bool> {
    static QString text(bool v);
    static std::optional<bool> value(const QString &text); // exactly "true" or "false"
};

template<> struct MySettingCodec<qint64> {
    static QString text(qint64 v);
    static std::optional<qint64> value(const QString &text); // decimal, blanks around allowed
};

template<> struct MySettingCodec<int> {
    static QString text(int v);
    static std::optional<int> value(const QString &text); // as qint64, and in range
};

template<> struct MySettingCodec<double> {
    static QString text(double v); // as JSON writes it: "5.0", "0.25"
    static std::optional<double> value(const QString &text);
};

template<> struct MySettingCodec<QString> {
    static QString text(const QString &v) { return v; }
    static std::optional<QString> value(const QString &text) { return text; }
};

// An integer or none; none deletes the row.
template<> struct MySettingCodec<std::optional<int>> {
    static std::optional<QString> text(const std::optional<int> &v);
    static std::optional<std::optional<int>> value(const QString &text);
};

// An enumeration stored as the decimal text of its code:
//   template<> struct MySettingCodec<MyVolumeFadeType_e>
//       : MySettingCodes<MyVolumeFadeType_e, &WvnPlaybackEnums::toCode, &WvnPlaybackEnums::fadeToEnum> {};
template<class E, int (*ToCode)(E), std::optional<E> (*ToEnum)(qint64)>
struct MySettingCodes {
    static QString text(E v) { return QString::number(ToCode(v)); }
    static std::optional<E> value(const QString &text)
    {
        const std::optional<qint64> code = MySettingCodec<qint64>::value(text);
        return code ? ToEnum(*code) : std::nullopt;
    }
};
