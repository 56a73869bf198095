/*
 * Checks the account forms' input by walking UTF-16 units, with no regular expression engine. The
 * small character tests at the top feed the field checks, and loginName() accepts what any of
 * uid(), name() or email() accepts. The functions keep no state.
 */
#include "store/user/user_patterns.h"

namespace UserPatterns {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text, qsizetype min, qsizetype max)
{
    if (text.size() < min || text.size() > max)
        return false;
    for (const QChar c : text)
        if (!isDigit(c.unicode()))
            return false;
    return true;
}

} // namespace

bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool isSpace(char16_t c)
{
    switch (c) {
    case u'\t': case 0x000B: case 0x000C: case u' ': case 0x00A0: case 0x1680:
    case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return (c >= 0x2000 && c <= 0x200A) || isLineTerminator(c);
    }
}

bool uid(QStringView text)
{
    return allDigits(text, 1, 10);
}

bool name(QStringView text)
{
    // Passing the text's own size as the maximum leaves only the digit test, which is the
    // pattern's lookahead: "123" is refused, "a123" goes on.
    if (text.size() < 1 || text.size() > 20 || allDigits(text, 1, text.size()))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isSpace(u) || u == u'"' || u == u'\'' || u == u'`' || u == u'\\' || u == u'@')
            return false;
    }
    return true;
}

bool email(QStringView text)
{
    for (const QChar c : text)
        if (isLineTerminator(c.unicode()))
            return false;
    // the first "@" past the first character leaves the most room for ".x" after it
    const qsizetype at = text.indexOf(u'@', 1);
    if (at < 0)
        return false;
    for (qsizetype dot = at + 2; dot <= text.size() - 2; ++dot)
        if (text[dot] == u'.')
            return true;
    return false;
}

bool loginName(QStringView text)
{
    return uid(text) || name(text) || email(text);
}

bool passwd(QStringView text)
{
    if (text.size() < 8 || text.size() > 20)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = isDigit(u) || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

bool emailCode(QStringView text)
{
    return allDigits(text, 6, 6);
}

} // namespace UserPatterns
