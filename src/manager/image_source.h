#pragma once

#include "quillon/util/headers.h"
#include "quillon/util/src_image.h"

#include <QString>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

// Where the picture of an image locator is read from, chosen by the locator's kind:
// a network address with the request headers its host needs, a file of a WebDAV
// connection (read by the connection's own client), a local file, or a packed asset.
// Pictures in views load through the image provider at url().
struct WvnImagePlan {
    enum class Way { None, Network, File, Asset, Webdav };
    Way way = Way::None;
    QString target; // the URL, the WebDAV locator's text, the file's path or the asset's name
    MyHeaders headers;

    static WvnImagePlan none() { return {}; }
    bool operator==(const WvnImagePlan &o) const = default;
};

class WvnImageSource_c {
public:
    // The picture shown when a locator gives nothing to load.
    static const QString defaultAsset; // "images/gravatar.png"
    // what a song shows that has no picture of its own: the views' "songIcon"
    static const QString songAsset; // "images/music_icon.png"
    // The name the provider is installed under in the QML engine.
    static const QString providerName; // "src"
    // The provider of pictures clipped to a rounded rectangle, for scenes that draw no
    // shader masks: "image://round/<corner>/<src id>".
    static const QString roundProviderName; // "round"

    // "image://src/" followed by the locator's text form, percent-encoded; the empty
    // locator gives "image://src/" (the default picture). Views set sourceSize so
    // the picture is decoded at the size shown.
    static QString url(const MySrcImage_c &image);
    // The locator of a provider id (the part after "image://src/").
    static MySrcImage_c fromId(const QString &id);

    // The URL of `url`'s picture clipped to corners of `cornerFraction` of its shorter
    // side (0.5 a circle). Takes "src" provider URLs, assets under qrc:/assets/, local
    // files and web addresses; anything else, and a corner of 0, comes back as given.
    static QString roundedUrl(const QString &url, double cornerFraction);
    // The corner and the "src" id of a "round" provider id; none when it is malformed.
    static std::optional<std::pair<double, QString>> fromRoundId(const QString &id);

    // The synchronous choice: the default picture for an empty locator and for the
    // kinds without a way (drives, WebDAV, disabled). Undefined loads as a plain URL.
    static WvnImagePlan plan(const MySrcImage_c &image);
    // As plan(), with WebDAV through its connection and AliDrive giving none.
    static QCoro::Task<WvnImagePlan> planAsync(MySrcImage_c image);
    // Whether the kind is chosen asynchronously (nothing shows until then).
    static bool isAsyncKind(MySrcType_e kind) { return kind == MySrcType_e::Webdav || kind == MySrcType_e::AliDrive; }

    // A local path as a locator may name it: absolute, without "." or ".." parts.
    static bool isSafeLocalPath(const QString &path);
};
