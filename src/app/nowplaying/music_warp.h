#pragma once

#include "app/nowplaying/music_warp_chrome.h"
#include "app/nowplaying/music_warp_controls.h"
#include "app/nowplaying/music_warp_cover.h"
#include "app/nowplaying/music_warp_keys.h"
#include "app/nowplaying/music_warp_lyric.h"
#include "app/nowplaying/music_warp_pager.h"
#include "app/nowplaying/music_warp_queue.h"
#include "app/shell/app_stores.h"
#include "quillon/store/store.h"
#include "store/shell/setting_ports.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;
class IMusicWarpWorld;

// The now-playing page's state for the whole run, as views bind it (the singleton
// MusicWarpState, made by the application root over its stores): the names of its
// sub-pages' parts in one place. Each part keeps its own state and takes its stores when
// it is made: the pager (the sub-page shown), the chrome (hidden controls, touch lock,
// bars, the dismiss drag), the keys, the control bar, the cover, the lyric and the queue.
class MusicWarp : public QObject, public ISettingMusicWarpPort {
    Q_OBJECT
    QML_NAMED_ELEMENT(MusicWarpState)
    QML_SINGLETON
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(MusicWarpChrome *chrome READ chrome CONSTANT)
    Q_PROPERTY(MusicWarpKeys *keys READ keys CONSTANT)
    Q_PROPERTY(MusicWarpControls *controls READ controls CONSTANT)
    Q_PROPERTY(MusicWarpCover *cover READ cover CONSTANT)
    Q_PROPERTY(MusicWarpLyricPage *lyric READ lyric CONSTANT)
    Q_PROPERTY(MusicWarpQueue *queue READ queue CONSTANT)

public:
    static constexpr double navigationRailWidth = 150; // design units

    // Follows the stores it is given from the start.
    explicit MusicWarp(const AppStores &stores, QObject *parent = nullptr);
    // The engine's MusicWarpState: the one the root provided for it, else (an engine of
    // a test's own) a page over no stores that the engine owns.
    static MusicWarp *create(QQmlEngine *engine, QJSEngine *);
    // Makes this the MusicWarpState of `engine`'s views.
    void provideTo(QQmlEngine *engine);
    ~MusicWarp() override;

    MusicWarpPager &pager() { return m_pager; }
    MusicWarpChrome *chrome() { return &m_chrome; }
    MusicWarpKeys *keys() { return &m_keys; }
    MusicWarpControls *controls() { return &m_controls; }
    MusicWarpCover *cover() { return &m_cover; }
    MusicWarpLyricPage *lyric() const { return m_lyric; }
    MusicWarpQueue *queue() const { return m_queue; }

    // From the theme store's view; a row without one.
    bool isColumnLayout() const override { return MusicWarpPager::isColumnLayout(); }

    // --- the sub-page
    int currentIndex() const { return m_pager.currentIndex(); }
    // Records the index; with `movePager` the shown pager moves there (animated when
    // asked); the row is written either way.
    Q_INVOKABLE void setCurrentIndex(int index, bool moveIt, bool usePageAnimated = false)
    {
        m_pager.setCurrentIndex(index, moveIt, usePageAnimated);
    }
    void setCurrentIndex(int index) override { setCurrentIndex(index, true); }

    // --- keys: runs a key going down; true when the page took it.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    void run(MusicWarpKey_e action);

    // A swipe on the cover changes songs, unless the touch lock is on.
    Q_INVOKABLE void swipeEnded(double velocity);
    Q_INVOKABLE void back();

    QCoro::Task<> loadWeatherChoice() override;

    // The middleware's world over the stores and this page.
    std::unique_ptr<IMusicWarpWorld> makeWorld();
    // Forgets the stores (before they go): nothing of theirs is read after.
    void disconnectStores();

signals:
    void currentIndexChanged();
    // the shown pager moves to `index`
    void movePager(int index, bool animated);

private:
    void connectStores();

    AppStores m_stores;
    MusicWarpPager m_pager;
    MusicWarpChrome m_chrome;
    MusicWarpKeys m_keys;
    MusicWarpCover m_cover;
    MusicWarpControls m_controls;
    MusicWarpQueue *m_queue = nullptr;
    MusicWarpLyricPage *m_lyric = nullptr;
    QList<QMetaObject::Connection> m_storeLinks;
};
