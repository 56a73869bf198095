/*
 * Converts setting values to their stored text and back. Each value function answers nullopt for
 * text it cannot read, and the integer readers build on each other: optional int uses int, which
 * uses qint64.
 */
#include "quillon/util/setting_codec.h"

#include "quillon/util/json.h"

#include <limits>

QString MySettingCodec<bool>::text(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<bool> MySettingCodec<bool>::value(const QString &text)
{
    // The match is exact: "True", "1" or a padded " true" gives nullopt.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString MySettingCodec<qint64>::text(qint64 v)
{
    return QString::number(v);
}

std::optional<qint64> MySettingCodec<qint64>::value(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString MySettingCodec<int>::text(int v)
{
    return QString::number(v);
}

std::optional<int> MySettingCodec<int>::value(const QString &text)
{
    const std::optional<qint64> v = MySettingCodec<qint64>::value(text);
    // The wide read comes first so the range can be tested before narrowing; 2147483648 gives
    // nullopt instead of wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

QString MySettingCodec<double>::text(double v)
{
    return JsonHelper::dump(Json(v));
}

std::optional<double> MySettingCodec<double>::value(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QString> MySettingCodec<std::optional<int>>::text(const std::optional<int> &v)
{
    if (!v)
        return std::nullopt;
    return QString::number(*v);
}

std::optional<std::optional<int>> MySettingCodec<std::optional<int>>::value(const QString &text)
{
    const std::optional<int> v = MySettingCodec<int>::value(text);
    // The outer optional stands for unreadable text; a successful result always holds a number
    // inside.
    if (!v)
        return std::nullopt;
    return std::optional<int>(*v);
}
