/*
 * Reads settings text as a qint64 or a double through MySettingCodec's typed parsers.
 */
#include "database/parse.h"

std::optional<qint64> WvnParse_c::toInt(const QString &text)
{
    return MySettingCodec<qint64>::value(text);
}

std::optional<double> WvnParse_c::toDouble(const QString &text)
{
    return MySettingCodec<double>::value(text);
}
