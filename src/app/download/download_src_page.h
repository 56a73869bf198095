#pragma once

#include "quillon/componets/global/list_store.h"
#include "store/playback/download_src_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class MyRoute_c;
class PlaylistStore;
class SettingStore;
class SrcStore;

// Opens the download page (the "查看" of the queue's notice).
QCoro::Task<> openDownloadPage();

// One row of the download page: the queued song and its state.
struct WvnDownloadRow_c {
    DownloadSrcEntity_c item;
};

// The state of the page "下载管理", made by its route: the source store's download queue
// as a list, the bar that starts, pauses and clears it, and the current item's progress.
// The queue calls back into the newest page while it lives and into nothing after. A
// done row plays in the playlist store's current list, and with the setting on opens
// the now-playing page on the navigator.
class WvnDownloadSrcPage : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(int state READ state NOTIFY queueChanged)            // 0 Pause, 1 Downloading
    Q_PROPERTY(bool hasItems READ hasItems NOTIFY queueChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY queueChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged) // 0..1 of the current item
public:
    WvnDownloadSrcPage(SrcStore *src, PlaylistStore *playlists, SettingStore *settings, MyRoute_c *navigator,
        QObject *parent = nullptr);
    ~WvnDownloadSrcPage() override;

    // The queue to show: the source store's, or (demo > 0) a paused queue of its own
    // with that many songs in every state, for people to look at.
    Q_INVOKABLE void init(int demo = 0);
    DownloadSrcController *queue() const { return m_queue; }

    MyListBaseStore *list() const { return m_list.get(); }
    int state() const { return m_queue ? m_queue->stateCode() : 0; }
    bool hasItems() const { return m_queue && !m_queue->items.isEmpty(); }
    int currentIndex() const { return m_queue ? m_queue->currentIndex() : -1; }
    double progress() const { return m_progress; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void clear();
    // The rows again from the queue.
    Q_INVOKABLE void refresh();

    // The state picture and its colour.
    static QString stateSvg(DownloadSrcItemState_e state);
    static QString stateColor(DownloadSrcItemState_e state);
    // "<download base>/music/"; empty without a download folder.
    QString downloadFolder() const;

    // --- the list's hooks
    MyListHooks_c hooks() const override;
    bool selected(int index) override { return index == currentIndex(); }
    void onItemTap(int index) override;
    void onPositionTap() override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;

    // Opens folders with the system; tests record instead.
    static void setFolderOpener(std::function<void(const QString &)> opener);

signals:
    void queueChanged();
    void progressChanged();

private:
    void attach(DownloadSrcController *queue);
    void setProgress(double value);
    static QList<MyListRole_c<WvnDownloadRow_c>> roles();

    std::unique_ptr<MyListStore<WvnDownloadRow_c>> m_list;
    QPointer<DownloadSrcController> m_queue;
    std::unique_ptr<DownloadSrcController> m_demo;
    QPointer<SrcStore> m_src;
    QPointer<PlaylistStore> m_playlists;
    QPointer<SettingStore> m_settings;
    QPointer<MyRoute_c> m_navigator;
    double m_progress = 0;
    AliveToken m_alive;
};
