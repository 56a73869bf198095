#pragma once

#include "quillon/componets/global/setting_list.h"
#include "quillon/util/async.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class MyRoute_c;

// The product's own addresses and maker, as the about page shows them.
namespace WvnAboutInfo {
QString webSite();
QString sourceRepository();
QString makerName();
QString contactMarkdown(); // the maker's contact channels as a Markdown list
} // namespace WvnAboutInfo

// The update check and the version log the about page runs. Until an update service
// installs them, their two rows are shown disabled.
struct WvnAboutUpdates {
    // true when a newer version was found and offered; versions the user ignored count
    std::function<QCoro::Task<bool>()> check;
    // the version records as one Markdown text; empty when there are none or the fetch failed
    std::function<QCoro::Task<QString>()> versionLog;
};

// "/setting/about": the product block and the list of entries.
class WvnAboutPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnAboutPage)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString branchLine READ branchLine CONSTANT)
public:
    enum class Action { CheckUpdate, VersionLog, Link, Contact, Route };
    struct Entry {
        QString icon; // of the icon set
        QString title;
        QString info;
        Action action;
        QString target; // the address or route
    };
    static QList<Entry> entries();

    static constexpr const char *hiddenSettingsRoute = "/setting/hideSetting";
    static constexpr const char *licenseRoute = "/setting/openSourceLicense";

    // The licence row and the hidden settings open routes of `navigator`.
    explicit WvnAboutPage(MyRoute_c *navigator, QObject *parent = nullptr);

    static void setUpdates(WvnAboutUpdates updates);

    MySimpleListController *controller() { return m_controller; }
    static QString productName();
    static QString versionLine(); // "V 0.17.0 - Public"
    static QString branchLine();  // "分支: " and the branch's display name

    // a long press on the logo
    Q_INVOKABLE void openHiddenSettings();

    // The row taps, awaited by tests.
    QCoro::Task<> checkUpdate();
    QCoro::Task<> showVersionLog();
    QCoro::Task<> showContact();

private:
    MySimpleListController *m_controller;
    MyRoute_c *m_navigator = nullptr;
};

// "/setting/openSourceLicense": the licences of the libraries the program uses, read
// from the asset bundle in a worker.
class WvnOpenSourceLicensePage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnOpenSourceLicensePage)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr const char *assetName = "assets/file/openSourceLicense.md";
    // the asset's bytes, or none with the reason; the bundle's by default (tests replace it)
    using Loader = std::function<std::optional<QByteArray>(const QString &name, QString *error)>;
    static void setLoader(Loader loader);

    explicit WvnOpenSourceLicensePage(QObject *parent = nullptr);

    QString text() const { return m_text; }
    // starts loading; a failure is logged and the text stays empty
    Q_INVOKABLE void start();
    // throws when the asset cannot be read
    QCoro::Task<> load();

signals:
    void textChanged();

private:
    QString m_text;
    AliveToken m_alive;
};
