#pragma once

#include "plugin/aliDrive/ali_drive_folder_list.h"
#include "plugin/aliDrive/ali_drive_plugin.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "plugin/baidupan/baidu_pan_plugin.h"
#include "quillon/componets/global/button.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class UserStore;

// Installs the two cloud drives' ports: their authorizations from the user store and
// the user store's token renewals through the drives' service calls. None unbinds.
void installCloudDrivePorts(UserStore *users);

// "阿里云盘设置" ("/plugins/aliDrive/setting"): the bound account, its membership,
// binding by QR code, unbinding, and the drive buttons of the account's backup and
// resource drives.
class AliDriveSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool bound READ bound NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString memberText READ memberText NOTIFY changed)
    // the line shown without an account
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    // [{title, driveId}] for the drive buttons
    Q_PROPERTY(QVariantList drives READ drives NOTIFY changed)
    Q_PROPERTY(MyAsyncTap *rebind READ rebind CONSTANT)
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY changed)
public:
    explicit AliDriveSetting(QObject *parent = nullptr);
    ~AliDriveSetting() override;

    bool bound() const;
    bool loading() const { return m_loading; }
    bool hasAccount() const { return m_account.has_value(); }
    QString name() const { return m_account ? m_account->name : QString(); }
    QString avatar() const { return m_account ? m_account->avatar : QString(); }
    QString memberText() const { return m_member.value_or(QStringLiteral("正在获取身份...")); }
    QString stateText() const;
    QVariantList drives() const;
    MyAsyncTap *rebind() const { return m_rebind.get(); }
    bool demo() const { return m_demo; }
    void setDemo(bool on);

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

signals:
    void changed();

private:
    std::optional<AliDriveUserInfo_c> m_account;
    std::optional<QString> m_member;
    bool m_loading = false;
    bool m_demo = false;
    Generation m_loads;
    std::unique_ptr<MyAsyncTap> m_rebind;
    AliveToken m_alive;
};

// "阿里云盘文件列表" ("/plugins/aliDrive/list", the drive id as argument).
class AliDriveFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString driveId READ driveId WRITE setDriveId NOTIFY listChanged)
    Q_PROPERTY(QObject *files READ filesObject NOTIFY listChanged)
public:
    explicit AliDriveFiles(QObject *parent = nullptr);
    QString driveId() const { return m_list ? m_list->driveId() : QString(); }
    void setDriveId(const QString &id);
    PagedFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }

signals:
    void listChanged();

private:
    std::unique_ptr<AliDriveFolderList> m_list;
};

// "百度云盘设置" ("/plugins/baidupan/setting"): the bound account, binding in the
// browser, unbinding and the file list button.
class BaiduPanSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool bound READ bound NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString vipText READ vipText NOTIFY changed)
    Q_PROPERTY(bool slowWarning READ slowWarning NOTIFY changed)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(MyAsyncTap *rebind READ rebind CONSTANT)
    Q_PROPERTY(MyAsyncTap *fileList READ fileList CONSTANT)
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY changed)
public:
    explicit BaiduPanSetting(QObject *parent = nullptr);
    ~BaiduPanSetting() override;

    bool bound() const;
    bool loading() const { return m_loading; }
    bool hasAccount() const { return m_account.has_value(); }
    QString name() const { return m_account ? m_account->baiduName : QString(); }
    QString avatar() const { return m_account ? m_account->avatarUrl : QString(); }
    QString vipText() const { return m_account ? m_account->vipText() : QString(); }
    bool slowWarning() const { return m_account && m_account->vipType == 0; }
    QString stateText() const;
    MyAsyncTap *rebind() const { return m_rebind.get(); }
    MyAsyncTap *fileList() const { return m_fileList.get(); }
    bool demo() const { return m_demo; }
    void setDemo(bool on);

    Q_INVOKABLE void getDriveUserInfo(bool doErrTip = true);
    QCoro::Task<> getDriveUserInfoDo(bool doErrTip);
    Q_INVOKABLE void showBind();
    QCoro::Task<> showBindDo();
    Q_INVOKABLE void unbind();
    QCoro::Task<> unbindDo();

    // Opens a binding URL in the system's browser; replaced by tests.
    static std::function<void(const QString &)> &urlOpener();

signals:
    void changed();

private:
    QCoro::Task<> openList();

    std::optional<BaiduPanUserInfo_c> m_account;
    bool m_loading = false;
    bool m_demo = false;
    Generation m_loads;
    std::unique_ptr<MyAsyncTap> m_rebind;
    std::unique_ptr<MyAsyncTap> m_fileList;
    AliveToken m_alive;
};

// "百度云盘文件列表" ("/plugins/baidupan/list").
class BaiduPanFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *files READ filesObject CONSTANT)
public:
    explicit BaiduPanFiles(QObject *parent = nullptr);
    PagedFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }

private:
    std::unique_ptr<BaiduPanFolderList> m_list;
};
