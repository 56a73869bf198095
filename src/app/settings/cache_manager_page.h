#pragma once

#include "quillon/componets/global/setting_list.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class AudioStore;
class ISystemPermissions;
class SrcStore;

// The page "缓存/下载", made by its route: how much room the caches and the database take,
// the cache rows (folder, duration limit, what is cached, what a clean takes, the
// cleans), the data clean and the download folder. Settings live in the source and
// audio stores; the page edits them and measures. One clean or folder change runs at a
// time; each measures again when done, and a measurement older than the last one
// started is dropped.
class WvnCacheManagerPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(qint64 cacheSize READ cacheSize NOTIFY sizesChanged)
    Q_PROPERTY(qint64 dbSize READ dbSize NOTIFY sizesChanged)
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY sizesChanged)
    Q_PROPERTY(QString dbSizeText READ dbSizeText NOTIFY sizesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(MySimpleListController *cacheController READ cacheController CONSTANT)
    Q_PROPERTY(MySimpleListController *downloadController READ downloadController CONSTANT)
    Q_PROPERTY(int pendingLimitSeconds READ pendingLimitSeconds NOTIFY pendingLimitChanged)
public:
    static constexpr qint64 measureDelayMs = 500;

    // The rows over these stores (without an audio store the play-after-load row is left
    // out); it measures after measureDelayMs.
    WvnCacheManagerPage(SrcStore *src, AudioStore *audio, ISystemPermissions *permissions, QObject *parent = nullptr);
    ~WvnCacheManagerPage() override;

    qint64 cacheSize() const { return m_cacheSize; }
    qint64 dbSize() const { return m_dbSize; }
    QString cacheSizeText() const;
    QString dbSizeText() const;
    bool busy() const { return m_busy; }
    MySimpleListController *cacheController() const { return m_cacheController; }
    MySimpleListController *downloadController() const { return m_downloadController; }

    // Measures the caches and the database off the UI thread.
    Q_INVOKABLE void loadSize();
    QCoro::Task<> measure();

    // "1小时30分钟"; zero parts left out, "0分钟" for nothing.
    static QString durationText(qint64 seconds);

    // The steps behind the rows and buttons, each refused (false) while another runs.
    // Moves the caches to a folder: it must be an existing, writable folder other than the
    // current one; every cache kind is cleared first. False, with a toast, when refused.
    QCoro::Task<bool> moveCacheFolder(QString folder);
    QCoro::Task<bool> clearAll();      // the ticked kinds
    QCoro::Task<bool> clearPartial();  // the ticked kinds' entries unused for 15 days
    QCoro::Task<bool> restoreCacheDefaults();
    QCoro::Task<bool> clearData();
    QCoro::Task<bool> setDownloadFolder(QString folder);
    QCoro::Task<bool> restoreDownloadDefaults();
    // The duration sheet: the picked length is kept while it is open; confirm applies it.
    int pendingLimitSeconds() const { return m_pendingLimit; }
    Q_INVOKABLE void turnLimit(int seconds);
    // False, with a toast, under five minutes; the limit stays.
    bool applyLimit(qint64 seconds);

    // From the page's buttons.
    Q_INVOKABLE void askClearData();
    Q_INVOKABLE void askRestoreDownload();

signals:
    void sizesChanged();
    void busyChanged();
    void pendingLimitChanged();

private:
    struct Busy;
    QList<MySettingListItemData_c> buildCacheRows();
    QList<MySettingListItemData_c> buildDownloadRows();
    void refreshDownloadRow();
    bool begin();
    void end();
    // a folder the user may point a setting at; the reason it may not, else empty
    static QString folderProblem(const QString &folder);
    QCoro::Task<bool> afterClean(bool ok);
    // the alert, with the step run on confirm; it closes when the step gives true
    void confirmThen(QString title, QString text, std::function<QCoro::Task<bool>()> step);
    // false when the permission was refused
    QCoro::Task<bool> pickCacheFolder();
    QCoro::Task<> pickDownloadFolder();
    void openLimitSheet();
    void toggleNetworkMusic();
    void saveCache();

    QPointer<SrcStore> m_src;
    QPointer<AudioStore> m_audio;
    ISystemPermissions *m_permissions = nullptr;
    MySimpleListController *m_cacheController;
    MySimpleListController *m_downloadController;
    qint64 m_cacheSize = 0;
    qint64 m_dbSize = 0;
    bool m_busy = false;
    int m_pendingLimit = -1;
    Generation m_measures;
    AliveToken m_alive;
    std::optional<quint64> m_measureTimer;
    QString m_downloadShown;
};
