#pragma once

#include "quillon/util/src_image.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the avatar views decide: the picture an avatar shows, its shared-element tag,
// and when a list of users lets decoded avatars go. The views load the picture
// asynchronously from imageUrl, never on the UI thread.
class MyUserIcon_c {
public:
    // The built-in picture of a user without an avatar (an asset).
    static const QString defaultAsset; // "images/gravatar.png"

    // The source an avatar loads: the built-in picture for an empty one, and a kindless
    // text taken as a network address.
    static MySrcImage_c source(const MySrcPlain_c &icon);
    // The kind of an avatar text without one.
    static MySrcType_e autoAnalyse() { return MySrcType_e::UrlLink; }
    // "user_icon_" + tag + the source's text form; none without a tag.
    static std::optional<QString> buildAnimationTag(const std::optional<QString> &tag, const MySrcImage_c &source);
    // A list of more than 30 users drops each avatar from the memory cache when its row goes.
    static bool clearMemoryCacheWhenDispose(qsizetype users) { return users > 30; }
    // Where the picture is read from: the packaged asset, a web address or a local file;
    // an empty URL for a kind the image view resolves itself (drives, WebDAV).
    static QUrl imageUrl(const MySrcImage_c &source);
};
