#pragma once

#include "plugin/aliDrive/ali_drive_folder_list.h"
#include "plugin/aliDrive/ali_drive_plugin.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "plugin/baidupan/baidu_pan_plugin.h"
#include "quillon/componets/global/button.h"
#include "quillon/util/async.h"
#include "store/drives/upload_pipeline.h"
#include "store/user/user_ports.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class MyRoute_c;
class PluginsStore;
class UserStore;

// The user store's token renewals, through the drives' calls on the maker's service.
class CloudDriveTokenPort final : public IDriveTokenRefreshPort {
public:
    CloudDriveTokenPort(AliDrivePlugin_c *ali, BaiduPanPlugin_c *baidu) : m_ali(ali), m_baidu(baidu) {}
    QCoro::Task<std::optional<AliDriveToken_c>> refreshAliDriveToken(QString refreshToken) override;
    QCoro::Task<std::optional<BaiduPanToken_c>> refreshBaiduPanToken(QString refreshToken) override;

private:
    AliDrivePlugin_c *m_ali;
    BaiduPanPlugin_c *m_baidu;
};

// Installs the two cloud drives' authorizations from the user store. None unbinds.
void installCloudDrivePorts(UserStore *users);
// At start, with the first drive's plug-in on: the bound drive's account, fetched
// without a tip (renewing the token once when it is refused), so the pages and the
// song picker find it cached; an offline start asks nothing. True when it came.
QCoro::Task<bool> fetchAliDriveAccountAtStart(AliDrivePlugin_c *drive, bool offline, bool bound);

// The account page state the two drives share: whether an account is bound, the
// account being loaded or shown, the rebind button and the generated demo account.
class BoundDriveSetting : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool bound READ bound NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    // the line shown without an account
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(MyAsyncTap *rebind READ rebind CONSTANT)
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY changed)
public:
    ~BoundDriveSetting() override;

    bool bound() const { return m_demo || hasToken(); }
    bool loading() const { return m_loading; }
    virtual bool hasAccount() const = 0;
    virtual QString name() const = 0;
    virtual QString avatar() const = 0;
    // "未绑定…账号", "正在获取…账号信息" or "…账号信息获取失败"
    QString stateText() const;
    MyAsyncTap *rebind() const { return m_rebind.get(); }
    bool demo() const { return m_demo; }
    void setDemo(bool on);

signals:
    void changed();

protected:
    BoundDriveSetting(QString driveName, UserStore *user, MyRoute_c *navigator, QObject *parent);
    // the user's record holds this drive's token
    virtual bool hasToken() const = 0;
    // the generated account (on) or none (off)
    virtual void setDemoAccount(bool on) = 0;
    virtual void clearAccount() = 0;
    // after an unbinding: no account, no load in flight
    void forgetAccount();

    QString m_driveName;
    QPointer<UserStore> m_user; // the record holding the tokens; none: nothing bound
    QPointer<MyRoute_c> m_navigator; // where the file lists open
    bool m_loading = false;
    bool m_demo = false;
    Generation m_loads;
    std::unique_ptr<MyAsyncTap> m_rebind;
    AliveToken m_alive;
};

// "阿里云盘设置" ("/plugins/aliDrive/setting"): the bound account, its membership,
// binding by QR code, unbinding, and the drive buttons of the account's backup and
// resource drives. Made by its route.
class AliDriveSetting : public BoundDriveSetting {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QString memberText READ memberText NOTIFY changed)
    // [{title, driveId}] for the drive buttons
    Q_PROPERTY(QVariantList drives READ drives NOTIFY changed)
public:
    // `drive`: the client asked for the account; none: nothing is asked.
    AliDriveSetting(UserStore *user, AliDrivePlugin_c *drive, MyRoute_c *navigator, QObject *parent = nullptr);
    ~AliDriveSetting() override;

    bool hasAccount() const override { return m_account.has_value(); }
    QString name() const override { return m_account ? m_account->name : QString(); }
    QString avatar() const override { return m_account ? m_account->avatar : QString(); }
    QString memberText() const { return m_member.value_or(QStringLiteral("正在获取身份...")); }
    QVariantList drives() const;

    // "member" 普通用户, "vip" 会员, "svip" 超级会员, else "『未知用户身份』".
    static QString memberTextOf(const std::optional<QString> &identity);

    Q_INVOKABLE void getAliUserInfo(bool doErrTip = true);
    QCoro::Task<> getAliUserInfoDo(bool doErrTip);
    Q_INVOKABLE void showQrcode();
    QCoro::Task<> showQrcodeDo();
    Q_INVOKABLE void unbind();
    QCoro::Task<> unbindDo();
    // A drive button: the file list of that drive, once the account still answers.
    Q_INVOKABLE void openDrive(const QString &driveId);

protected:
    bool hasToken() const override;
    void setDemoAccount(bool on) override;
    void clearAccount() override;

private:
    AliDrivePlugin_c *m_drive;
    std::optional<AliDriveUserInfo_c> m_account;
    std::optional<QString> m_member;
};

// "阿里云盘文件列表" ("/plugins/aliDrive/list", the drive id as argument), made by its
// route; uploads go through the plug-in store's upload queue (none: no upload button).
class AliDriveFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QString driveId READ driveId WRITE setDriveId NOTIFY listChanged)
    Q_PROPERTY(QObject *files READ filesObject NOTIFY listChanged)
    // generated entries in place of a drive, for people to look at
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY listChanged)
public:
    explicit AliDriveFiles(PluginsStore *plugins, QObject *parent = nullptr);
    QString driveId() const { return m_list ? m_list->driveId() : QString(); }
    void setDriveId(const QString &id);
    bool demo() const { return m_demo; }
    void setDemo(bool on);
    PagedFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }

    // The upload button (shown once the local-song picker is there): the picked songs
    // go into the open folder, one upload at a time in the program; the folder is
    // listed anew at every end of the queue.
    QCoro::Task<> uploadPicked();
    // The per-song steps of its uploads; the standard set unless given.
    void setUploadSteps(UploadSteps steps) { m_steps = std::move(steps); }

signals:
    void listChanged();

private:
    std::unique_ptr<AliDriveFolderList> m_list;
    QPointer<PluginsStore> m_plugins;
    bool m_demo = false;
    UploadSteps m_steps = UploadSteps::standard();
    AliveToken m_alive;
};

// "百度云盘设置" ("/plugins/baidupan/setting"): the bound account, binding in the
// browser, unbinding and the file list button. Made by its route.
class BaiduPanSetting : public BoundDriveSetting {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QString vipText READ vipText NOTIFY changed)
    Q_PROPERTY(bool slowWarning READ slowWarning NOTIFY changed)
    Q_PROPERTY(MyAsyncTap *fileList READ fileList CONSTANT)
public:
    // `drive`: the client asked for the account and the binding; none: nothing is asked.
    BaiduPanSetting(UserStore *user, BaiduPanPlugin_c *drive, MyRoute_c *navigator, QObject *parent = nullptr);
    ~BaiduPanSetting() override;

    bool hasAccount() const override { return m_account.has_value(); }
    QString name() const override { return m_account ? m_account->baiduName : QString(); }
    QString avatar() const override { return m_account ? m_account->avatarUrl : QString(); }
    QString vipText() const { return m_account ? m_account->vipText() : QString(); }
    bool slowWarning() const { return m_account && m_account->vipType == 0; }
    MyAsyncTap *fileList() const { return m_fileList.get(); }

    Q_INVOKABLE void getDriveUserInfo(bool doErrTip = true);
    QCoro::Task<> getDriveUserInfoDo(bool doErrTip);
    Q_INVOKABLE void showBind();
    QCoro::Task<> showBindDo();
    Q_INVOKABLE void unbind();
    QCoro::Task<> unbindDo();

    // Opens a binding URL in the system's browser; replaced by tests.
    static std::function<void(const QString &)> &urlOpener();

protected:
    bool hasToken() const override;
    void setDemoAccount(bool on) override;
    void clearAccount() override { m_account.reset(); }

private:
    QCoro::Task<> openList();

    BaiduPanPlugin_c *m_drive;
    std::optional<BaiduPanUserInfo_c> m_account;
    std::unique_ptr<MyAsyncTap> m_fileList;
};

// "百度云盘文件列表" ("/plugins/baidupan/list").
class BaiduPanFiles : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *files READ filesObject CONSTANT)
    // generated entries in place of the drive, for people to look at
    Q_PROPERTY(bool demo MEMBER m_demo)
public:
    explicit BaiduPanFiles(QObject *parent = nullptr);
    PagedFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }

    void classBegin() override {}
    // the root is listed once the page said whether it is a demo
    void componentComplete() override;

private:
    std::unique_ptr<BaiduPanFolderList> m_list;
    bool m_demo = false;
};
