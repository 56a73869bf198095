#pragma once

#include "quillon/util/json_fwd.h"
#include "quillon/util/src.h"

#include <optional>

// An image locator: a source locator over the base info record, for covers, icons,
// avatars and backgrounds. It equals a plain locator with the same text and kind.
class MySrcImage_c : public MySrc_c<MySrcInfo_c> {
public:
    using MySrc_c<MySrcInfo_c>::MySrc_c;
    MySrcImage_c() = default;

    // The same text and the same info record object: a change of the kind through
    // one is seen through the other.
    template<class Info> static MySrcImage_c fromMySrc(const MySrc_c<Info> &source)
    {
        return MySrcImage_c(source.src, std::static_pointer_cast<MySrcInfo_c>(source.info));
    }
    template<class Info> static std::optional<MySrcImage_c> fromMySrcOrNull(const std::optional<MySrc_c<Info>> &source)
    {
        if (!source)
            return std::nullopt;
        return fromMySrc(*source);
    }
    // A plain locator sharing this one's info record.
    MySrcPlain_c toMySrc() const { return MySrcPlain_c(src, info); }

    // A picture URL of the video site's JSON: a Bili locator for a non-empty text, none otherwise.
    static std::optional<MySrcImage_c> tryBuildImageSrc(const Json &value);
    // As tryBuildImageSrc, else the empty Undefined locator.
    static MySrcImage_c buildImageSrc(const Json &value);
};
