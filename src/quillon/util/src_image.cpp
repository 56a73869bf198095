/*
 * Turns a JSON value into an image locator of the Bili kind; anything but a non-empty string gives
 * none, or the empty Undefined locator from the second method.
 */
#include "quillon/util/src_image.h"

#include "quillon/util/json.h"

std::optional<MySrcImage_c> MySrcImage_c::tryBuildImageSrc(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = value.get<QString>();
    if (text.isEmpty())
        return std::nullopt;
    return MySrcImage_c(text, std::make_shared<MySrcInfo_c>(MySrcType_e::Bili));
}

MySrcImage_c MySrcImage_c::buildImageSrc(const Json &value)
{
    if (auto built = tryBuildImageSrc(value))
        return std::move(*built);
    return MySrcImage_c();
}
