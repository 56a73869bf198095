#pragma once

#include "quillon/util/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One kind of plug-in: the built-in feature a descriptor of its tag switches on.
// A plug-in is never code: the tag only picks a row of this table.
struct PluginKind_c {
    qint64 tag;
    const char *className;
    QString name;
    QString info;
    QString depict;
    qint64 builtinVersion;
    QString icon; // picture "svg/img/<icon>.svg"
};

// A plug-in descriptor as the service offers it and the plug-in rows store it.
struct MyPluginItem_c {
    qint64 tag = -1;
    QString name;
    QString info;
    QString depict;
    qint64 version = -1;
    qint64 minLimitAppVersion = -1;
    qint64 maxLimitAppVersion = -1;
    bool isInstalled = false;
    Json config = Json::object();

    static constexpr qint64 appVersion = 1700;

    // The ten kinds by tag; none outside 1 to 10.
    static const PluginKind_c *kind(qint64 tag);
    static const QList<PluginKind_c> &kinds();
    // The tags loaded at start, installable and asked of the service, in catalogue order.
    static const QList<qint64> &supportPluginTags();
    static bool isSupport(qint64 tag) { return supportPluginTags().contains(tag); }

    // Reads every field from the object; a wrong type throws. "isInstalled" missing
    // takes `installed(tag)`.
    void oFormJson(const Json &j, const std::function<bool(qint64)> &installed);
    // The kind of the object's "tag", read from it; none for a tag outside 1 to 10. Throws
    // on a wrong type.
    static std::optional<MyPluginItem_c> fromJson(const Json &j, const std::function<bool(qint64)> &installed);
    // Decodes and reads; every failure is logged ("json解析错误") and gives none.
    static std::optional<MyPluginItem_c> fromJsonStr(const QString &text, const std::function<bool(qint64)> &installed);
    // The built-in descriptor of a tag; none outside 1 to 10.
    static std::optional<MyPluginItem_c> baseInit(qint64 tag, bool installed);
    Json toJson() const;

    // a.b.c of a version integer; -1 reads 0.99.99.
    static QString versionString(qint64 v);
    QString getVersionString() const { return versionString(version); }
    // The application's version lies within the descriptor's range.
    bool fitsApp(qint64 app = appVersion) const;
    // The incompatibility alert's content.
    QString incompatibleText(qint64 app = appVersion) const;
    QString iconName() const;

    bool operator==(const MyPluginItem_c &) const = default;
};

// The button of a catalogue row.
enum class PluginButton_e { None, Install, Update, Remove };
PluginButton_e pluginButton(const MyPluginItem_c &offered, const std::optional<MyPluginItem_c> &installed);
