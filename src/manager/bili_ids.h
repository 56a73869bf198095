#pragma once

#include <QString>

#include <optional>

// The video site's ids as people paste them: BV ids, AV numbers and AU (audio) ids.
class BiliIds {
public:
    // A BV id in the text, or the BV id of an AV number in it; none otherwise.
    static std::optional<QString> getBvidFromStr(const QString &text);
    // The number of an AU id in the text ("au456" gives 456); none otherwise.
    static std::optional<qint64> getAuidFromStrToInt(const QString &text);
    // The BV id of an AV number.
    static QString av2bv(qint64 aid);
};
