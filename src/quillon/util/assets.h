#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The files packed into the program (the asset bundle), named by their path in
// the source tree: "assets/images/music_icon.png".
class MyAssets {
public:
    // The asset's bytes; none (with the reason) when the bundle has no such file.
    static std::optional<QByteArray> load(const QString &name, QString *error = nullptr);
    static bool exists(const QString &name);
};
