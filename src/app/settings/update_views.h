#pragma once

#include "entity/procedure_entity.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class MyRoute_c;
class QJSEngine;
class QQmlEngine;
class SettingStore;
struct WvnAboutUpdates;

// What the update sheet shows and offers. A necessary update can be neither
// dismissed nor put off.
struct WvnUpdateSheetPlan {
    QString versionStr;
    bool important = false;
    bool necessary = false;
    QString markdown; // the version log
    bool operator==(const WvnUpdateSheetPlan &) const = default;
};

// The update sheet's content: its texts and its three buttons.
class WvnUpdateSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the update views")
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(bool important READ important CONSTANT)
    Q_PROPERTY(QString necessaryLine READ necessaryLine CONSTANT)
    Q_PROPERTY(bool canPutOff READ canPutOff CONSTANT)
    Q_PROPERTY(QString markdown READ markdown CONSTANT)
    Q_PROPERTY(QString importantText READ importantText CONSTANT)
    Q_PROPERTY(QString updateText READ updateText CONSTANT)
    Q_PROPERTY(QString ignoreText READ ignoreText CONSTANT)
    Q_PROPERTY(QString laterText READ laterText CONSTANT)
public:
    // "忽略此版本" writes the version to `store`.
    WvnUpdateSheet(WvnUpdateSheetPlan plan, qint64 version, SettingStore *store, QObject *parent = nullptr);

    QString versionLine() const { return QStringLiteral("    ") + m_plan.versionStr + QStringLiteral("    "); }
    bool important() const { return m_plan.important; }
    QString necessaryLine() const;
    bool canPutOff() const { return !m_plan.necessary; }
    QString markdown() const { return m_plan.markdown; }
    QString importantText() const;
    QString updateText() const;
    QString ignoreText() const;
    QString laterText() const;

    // "更新": the download page; the sheet comes back when the page closes.
    Q_INVOKABLE void update();
    // "忽略本次": this version is not offered again.
    Q_INVOKABLE void ignore();
    // "稍后再说"
    Q_INVOKABLE void later();

    bool wantsDownload() const { return m_download; }

private:
    WvnUpdateSheetPlan m_plan;
    qint64 m_version;
    QPointer<SettingStore> m_store;
    bool m_download = false;
};

// The update and notice sheets and snack bars over the setting store's checks.
class WvnUpdateViews {
public:
    static constexpr const char *downloadRoute = "/serverManage/app/download";

    // The sheet's content for the store's answers; fetches the log and the lowest
    // version when they are missing. None without a newer version.
    static QCoro::Task<std::optional<WvnUpdateSheetPlan>> updatePlan(SettingStore &store);
    // The update sheet, until the user is done with it; "更新" opens the download page on
    // `navigator` (none: the sheet just closes).
    static QCoro::Task<> showUpdate(SettingStore &store, MyRoute_c *navigator);
    // The notice sheet ("暂无新通知 ~ " without a notice); showing it marks it read.
    static QCoro::Task<> showNotice(SettingStore &store);
    // The start-up checks: update, then notice, each without error tips.
    static QCoro::Task<> startupChecks(SettingStore &store, MyRoute_c *navigator);
    // The tabs page's notice button.
    static QCoro::Task<> noticeButton(SettingStore &store);
    // The about page's two entries over this store.
    static WvnAboutUpdates aboutUpdates(SettingStore *store, MyRoute_c *navigator);
};

// The tabs page's notice button: highlighted while an unread notice is known.
class WvnNoticeButton : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool unread READ unread NOTIFY changed)
public:
    static WvnNoticeButton &get();
    static WvnNoticeButton *create(QQmlEngine *, QJSEngine *);
    // Follows this store from now on.
    void attach(SettingStore *store);
    bool unread() const;
    Q_INVOKABLE void tap();

signals:
    void changed();

private:
    WvnNoticeButton() = default;
    QPointer<SettingStore> m_store;
};
