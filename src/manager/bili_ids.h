#pragma once

#include <QString>

#include <optional>

// The video site's ids as people paste them and songs store them: BV ids, AV numbers,
// AU (audio track) ids and user ids. Every finder ignores white space inside the text
// and takes the first match anywhere in it; prefixes may be in any case and come out
// upper case.
class BiliIds {
public:
    // "BV" and the first 10 letters or digits after it.
    static std::optional<QString> filterBvid(const QString &text);
    // "AV" and all the digits after it.
    static std::optional<QString> filterAvid(const QString &text);
    // "AU" and all the digits after it.
    static std::optional<QString> filterAuid(const QString &text);
    // The BV id of the first AV number in the text; none for 0, or a number too large.
    static std::optional<QString> biliAvidToBvid(const QString &text);
    // A BV id in the text, else the BV id of an AV number in it.
    static std::optional<QString> getBvidFromStr(const QString &text);
    // The number of an AU id in the text ("au456" gives 456).
    static std::optional<qint64> getAuidFromStrToInt(const QString &text);
    // A user id: the whole text when it is all digits, else its first run of digits.
    static std::optional<qint64> getBiliUidFromStr(const QString &text);
    // The BV id of an AV number (0 < aid < 2^51).
    static QString av2bv(qint64 aid);
};
