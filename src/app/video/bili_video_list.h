#pragma once

#include "app/playlists/playlist_views.h"
#include "plugin/bili/bili_entities.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

class BiliPlugin_c;

using BiliVideoListStore = MyListStore<BiliVideoInfoEntity_c>;
using BiliPartListStore = MyListStore<BiliVideoInfoPagesItem_c>;

// The list of video-site videos (the search page's video results): the hooks of a list
// controller of video records. A tap plays the video's first part at once, loads its
// parts when the record has none yet and then offers the part picker for a video of
// several parts; the row of the playing video is marked; "添加到歌单" adds the ticked
// videos, a row's "addSix" adds that video. QML: BiliVideoList { widget: … }.
//
//   auto ctl = BiliVideoListWidget::makeController(stores.playlist, videos); // the controller's
//   BiliVideoListWidget view(ctl.get(), stores, bili);                        //   start hook marks
//                                                                             //   the playing video
class BiliVideoListWidget : public QObject, public MyListAdapter {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *list READ listBase CONSTANT)
public:
    // Plays into the stores' queue and asks `bili` for a video's parts.
    BiliVideoListWidget(BiliVideoListStore *controller, PlaylistViewStores stores, BiliPlugin_c *bili,
                        QObject *parent = nullptr);
    ~BiliVideoListWidget() override;

    // A controller of videos whose start hook runs initControllerWorker.
    static std::unique_ptr<BiliVideoListStore> makeController(PlaylistStore *store, QList<BiliVideoInfoEntity_c> videos,
                                                              MyListOptions_c options = {});
    // title, subtitle (the local publish date and the uploader), duration (text),
    // playTag (PlaylistTag's map), cover (a locator text), bvid
    static QList<MyListRole_c<BiliVideoInfoEntity_c>> roles();
    // Sets the controller's "bvid" to the store's playing song's video and keeps it current.
    static void initControllerWorker(PlaylistStore *store, MyListBaseStore &controller);
    // "2024-03-05 UP名": the date of a time in ms since the epoch (none for 0), the uploader.
    static QString subtitle(const BiliVideoInfoEntity_c &video);

    MyListBaseStore *listBase() const { return m_ctl; }
    BiliVideoListStore *controller() const { return m_ctl; }

    // MyListAdapter
    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;

    // The tap, awaitable: true when something played or the picker opened.
    QCoro::Task<bool> onItemTapDo(int index);
    // A row's "addSix": the whole video to a playlist.
    Q_INVOKABLE void addOne(int index);

signals:
    // the part picker opened for a video
    void pickerOpened(const QString &bvid);

private:
    BiliVideoListStore *m_ctl;
    PlaylistViewStores m_stores;
    BiliPlugin_c *m_bili;
    AliveToken m_alive;
};

// A list of the parts of one video: the hooks come from its owner. QML: BiliSongList.
class BiliSonglist : public QObject, public MyListAdapter {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *list READ listBase CONSTANT)
    Q_PROPERTY(bool hasActions READ hasActions CONSTANT)
public:
    struct Hooks {
        std::function<void(int)> onItemTap;
        std::function<void()> onPositionTap;
        std::function<bool(int)> selected;
        bool enableCheck = true;
        std::function<void(int)> itemActions; // the row's "addSix"; none: no action
        MyListCtrlBtnState_e onEditOpen = MyListCtrlBtnState_e::Show;
        std::function<QCoro::Task<std::optional<QList<MyListMenuItem_c>>>(QList<MyListMenuItem_c>, bool)> onMenuTap;
    };

    BiliSonglist(BiliPartListStore *controller, Hooks hooks, QObject *parent = nullptr);
    ~BiliSonglist() override;

    // pLabel ("P3"), part, duration (text)
    static QList<MyListRole_c<BiliVideoInfoPagesItem_c>> roles();

    MyListBaseStore *listBase() const { return m_ctl; }
    BiliPartListStore *controller() const { return m_ctl; }
    bool hasActions() const { return bool(m_hooks.itemActions); }
    Q_INVOKABLE void tapAction(int index);

    MyListHooks_c hooks() const override;
    bool selected(int index) override { return m_hooks.selected && m_hooks.selected(index); }
    void onItemTap(int index) override;
    void onPositionTap() override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;

private:
    BiliPartListStore *m_ctl;
    Hooks m_hooks;
};

// The part picker of one video ("选择分P"): its parts in a BiliSonglist, the playing
// part marked (also when it was started elsewhere), a tap plays a part and leaves
// the sheet open.
class BiliPartPicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(BiliSonglist *parts READ parts CONSTANT)
public:
    BiliPartPicker(PlaylistViewStores stores, BiliVideoInfoEntity_c video, QObject *parent = nullptr);
    ~BiliPartPicker() override;

    BiliSonglist *parts() const { return m_view.get(); }
    const BiliVideoInfoEntity_c &video() const { return m_video; }
    // The playing part of this video; none when another song plays.
    std::optional<qint64> playingPage() const;

    // Opens the sheet; completes when it has closed.
    static QCoro::Task<> show(PlaylistViewStores stores, BiliVideoInfoEntity_c video);

private:
    BiliVideoInfoEntity_c m_video;
    std::unique_ptr<BiliPartListStore> m_ctl;
    std::unique_ptr<BiliSonglist> m_view;
};

// Generated videos for people to look at ("/dev/biliVideos"): the video list over
// 10,000 of them and the parts of one; made by its route.
class BiliVideosDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(BiliVideoListWidget *videos READ videos CONSTANT)
    Q_PROPERTY(BiliSonglist *parts READ parts CONSTANT)
public:
    BiliVideosDemo(PlaylistViewStores stores, BiliPlugin_c *bili, QObject *parent = nullptr);
    ~BiliVideosDemo() override;
    BiliVideoListWidget *videos() const { return m_videos.get(); }
    BiliSonglist *parts() const { return m_parts ? m_parts->parts() : nullptr; }

    static QList<BiliVideoInfoEntity_c> generate(int n);

private:
    std::unique_ptr<BiliVideoListStore> m_ctl;
    std::unique_ptr<BiliVideoListWidget> m_videos;
    std::unique_ptr<BiliPartPicker> m_parts;
};
