#pragma once

#include "entity/procedure_entity.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"
#include "quillon/util/event.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class SettingStore;
class UserStore;

// The branches of an app build.
enum class MyAppBranchType_e { BMain, BSPA4, BSPEXAMINE, Undefined };

class MyAppVersionType_c {
public:
    // By exact text: "Main", "SPA4", "SPEXAMINE"; anything else Undefined.
    static MyAppBranchType_e branchOf(const QString &text);
    // The platform's name, a blank and the edition; the requirement text into `depict`.
    static QString getShowName(const QString &type, MyAppBranchType_e branch, MyObj_c<QString> *depict = nullptr);
};

// The maker's download site, where every installer is listed.
namespace WvnDownloadSite {
QString url();
}

// The guard of the administration pages: only the service's administrator passes.
// A guest goes to the login page; another account stays where it is.
class ServerManageMiddleware_c : public MyRouteMiddleware {
public:
    static const std::shared_ptr<ServerManageMiddleware_c> &shared();
    // The administrator's uid on the service.
    static constexpr qint64 adminUid = 1000000;

    std::optional<QString> redirect(const QString &route) override;

    // Who is signed in: (signed in, uid); none: a guest. The root installs the user store's.
    static void setUserSource(std::function<std::pair<bool, qint64>()> source);
    static std::function<std::pair<bool, qint64>()> userSourceOf(UserStore *user);
    // The navigator whose current page a refused visit stays on; the root installs its own.
    static void setNavigator(MyRoute_c *navigator);
};

// What the administration pages ask of the service; the setting store's calls by default.
struct ServerManagePort {
    std::function<QCoro::Task<bool>(ProcedureUpdateEntity_c)> postAddVersion;
    std::function<QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>>()> getDownloadList;
    // The store's calls; none (a failed call) once it is gone.
    static ServerManagePort settingStore(SettingStore *store);
};

// "/serverManage": the two entries, opened on the navigator. Made by its route.
class ServerManage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ServerManageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
public:
    explicit ServerManage(MyRoute_c *navigator, QObject *parent = nullptr);
    MySimpleListController *controller() const { return m_controller; }

private:
    MySimpleListController *m_controller;
    QPointer<MyRoute_c> m_navigator;
};

// "/serverManage/app/version": publishes a version record for each platform whose
// links are filled in.
class ServerAppVersionPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ServerAppVersionPageCtrl)
    QML_UNCREATABLE("made by its route")
    // {label, box, lines} in the order the form shows them
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(bool important READ important WRITE setImportant NOTIFY switchesChanged)
    Q_PROPERTY(bool necessary READ necessary WRITE setNecessary NOTIFY switchesChanged)
    Q_PROPERTY(MyAsyncTap *addTap READ addTap CONSTANT)
public:
    enum Field { Name, Version, VersionStr, Depict, AndroidArm64, AndroidArm32, AndroidX64, AndroidSpa4, WindowsMain, Log, FieldCount };

    explicit ServerAppVersionPage(SettingStore *store, QObject *parent = nullptr);

    QVariantList fields() const;
    MyTextBox *field(Field f) const { return m_boxes[f]; }
    bool important() const { return m_important; }
    void setImportant(bool on);
    bool necessary() const { return m_necessary; }
    void setNecessary(bool on);
    MyAsyncTap *addTap() const { return m_addTap; }
    void setPort(ServerManagePort port) { m_port = std::move(port); }

    // " 添加 "
    QCoro::Task<> doAddVersion();

signals:
    void switchesChanged();

private:
    MyTextBox *m_boxes[FieldCount];
    bool m_important = true;
    bool m_necessary = false;
    MyAsyncTap *m_addTap;
    ServerManagePort m_port;
    AliveToken m_alive;
};

// "/serverManage/app/download": the published client downloads.
class AppDownloadPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppDownloadPageCtrl)
    QML_UNCREATABLE("made by its route")
    // {name, versionStr, depict, picture}
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY entriesChanged)
public:
    explicit AppDownloadPage(SettingStore *store, QObject *parent = nullptr);

    static QString pictureOf(const QString &type);
    QVariantList entries() const;
    bool loading() const { return m_loading; }
    const QList<ProcedureUpdateEntity_c> &records() const { return m_records; }
    void setPort(ServerManagePort port) { m_port = std::move(port); }

    // The first load; started by the view.
    Q_INVOKABLE void start();
    QCoro::Task<> load();
    // " 下载 " of a record, found again by its index at the time of the tap.
    Q_INVOKABLE void download(int index);
    QCoro::Task<> downloadDo(int index);
    Q_INVOKABLE void openSite() const;

signals:
    void entriesChanged();

private:
    QList<ProcedureUpdateEntity_c> m_records;
    bool m_loading = false;
    ServerManagePort m_port;
    AliveToken m_alive;
};
