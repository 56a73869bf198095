#pragma once

#include "app/nowplaying/music_warp_chrome.h"
#include "app/nowplaying/music_warp_controls.h"
#include "app/nowplaying/music_warp_cover.h"
#include "app/nowplaying/music_warp_keys.h"
#include "app/nowplaying/music_warp_pager.h"
#include "app/shell/app_stores.h"
#include "quillon/componets/global/button.h"
#include "quillon/store/store.h"
#include "store/shell/setting_ports.h"

#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
#include <QQuickWindow>
struct LyricSrcEntity_c;
class MusicWarpQueue;
class MusicWarpLyricPage;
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
    Q_PROPERTY(bool isHiddenMax READ isHiddenMax NOTIFY isHiddenMaxChanged)
    Q_PROPERTY(bool isLockTap READ isLockTap WRITE setIsLockTap NOTIFY isLockTapChanged)
    // 0 Enable, 1 OnlyHide, 2 Disable
    Q_PROPERTY(int immersionModel READ immersionIndex NOTIFY immersionChanged)
    // the controls may hide (immersion Enable or OnlyHide)
    Q_PROPERTY(bool canHide READ canHide NOTIFY immersionChanged)
    // the controls are hidden now
    Q_PROPERTY(bool controlsHidden READ controlsHidden NOTIFY controlsHiddenChanged)
    Q_PROPERTY(QObject *player READ player CONSTANT)
    Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
    Q_PROPERTY(QString songArtist READ songArtist NOTIFY songChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool isFavory READ isFavory NOTIFY songChanged)
    Q_PROPERTY(QString playModelIcon READ playModelIcon NOTIFY playModelChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY isVideoChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY coverChanged)
    Q_PROPERTY(bool hasLyric READ hasLyric NOTIFY lyricChanged)
    Q_PROPERTY(int lyricLineCount READ lyricLineCount NOTIFY lyricChanged)
    Q_PROPERTY(int miniIndex READ miniIndex NOTIFY miniLineChanged)
    Q_PROPERTY(QString miniText READ miniText NOTIFY miniLineChanged)
    Q_PROPERTY(QString miniCompanion READ miniCompanion NOTIFY miniLineChanged)
    // 0 Show, 1 Hide, 2 Honly, 3 Vonly
    Q_PROPERTY(int miniLyricShowType READ miniLyricShowType NOTIFY settingsChanged)
    // the scrolling lyric's selected line: {fontSize (units), bold, color (absent: the theme's)}
    Q_PROPERTY(QVariantMap lyricStyle READ lyricStyle NOTIFY settingsChanged)
    Q_PROPERTY(bool squareIcon READ squareIcon NOTIFY settingsChanged)
    Q_PROPERTY(bool swipeSwitchSong READ swipeSwitchSong NOTIFY settingsChanged)
    // the background: 0 none, 1 gradient, 2 weather, 3 blurred colours; the cover's palette
    Q_PROPERTY(int backgroundKind READ backgroundKind NOTIFY backgroundChanged)
    Q_PROPERTY(QVariantList palette READ palette NOTIFY backgroundChanged)
    Q_PROPERTY(QString weatherName READ weatherName NOTIFY backgroundChanged)
    Q_PROPERTY(QObject *queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(bool hasQueue READ hasQueue NOTIFY queueChanged)
    Q_PROPERTY(QString queueName READ queueName NOTIFY queueChanged)
    Q_PROPERTY(int playingRow READ playingRow NOTIFY songChanged)
    Q_PROPERTY(MyAsyncTap *overlayTap READ overlayTap CONSTANT)

public:
    static constexpr qint64 hideAfterMs = MusicWarpChrome::hideAfterMs;
    static constexpr qint64 revealGuardMs = MusicWarpChrome::revealGuardMs;
    static constexpr double navigationRailWidth = 150; // design units
    static constexpr double dragTop = MusicWarpChrome::dragTop;

    // Follows the stores it is given from the start.
    explicit MusicWarp(const AppStores &stores, QObject *parent = nullptr);
    // The engine's MusicWarpState: the one the root provided for it, else (an engine of
    // a test's own) a page over no stores that the engine owns.
    static MusicWarp *create(QQmlEngine *engine, QJSEngine *);
    // Makes this the MusicWarpState of `engine`'s views.
    void provideTo(QQmlEngine *engine);
    ~MusicWarp() override;

    // --- the layout: column while the view is taller than wide
    static bool isColumnFor(double viewWidth, double viewHeight) { return MusicWarpPager::isColumnFor(viewWidth, viewHeight); }
    static int maxIndexOf(bool column) { return MusicWarpPager::maxIndexOf(column); }
    // From the theme store's view; a row without one.
    bool isColumnLayout() const override { return MusicWarpPager::isColumnLayout(); }

    // --- the sub-page
    int currentIndex() const { return m_pager.currentIndex(); }
    // The view crossed the column/row ratio: an unset index follows it.
    void layoutChanged() { m_pager.layoutChanged(); }
    // Records the index; with `movePager` the shown pager moves there (animated when
    // asked); the row is written either way.
    Q_INVOKABLE void setCurrentIndex(int index, bool moveIt, bool usePageAnimated = false)
    {
        m_pager.setCurrentIndex(index, moveIt, usePageAnimated);
    }
    void setCurrentIndex(int index) override { setCurrentIndex(index, true); }
    Q_INVOKABLE void addCurrentIndex() { m_pager.step(1); }
    Q_INVOKABLE void subCurrentIndex() { m_pager.step(-1); }
    static int wrapIndex(int index, int step, bool column) { return MusicWarpPager::wrapIndex(index, step, column); }

    // --- hidden controls
    bool isHiddenMax() const { return m_chrome.isHiddenMax(); }
    // Hiding is at once; a reveal restarts the 3 s countdown at most once per 500 ms.
    Q_INVOKABLE void setIsHideMax(bool hidden) { m_chrome.setIsHideMax(hidden); }
    // The pointer over the page: only a move to a new place reveals (hover repeats at a
    // resting place are none); leaving hides at once.
    Q_INVOKABLE void pointerMoved(QPointF position) { m_chrome.pointerMoved(position); }
    Q_INVOKABLE void pointerLeft() { m_chrome.pointerLeft(); }
    bool isLockTap() const { return m_chrome.isLockTap(); }
    void setIsLockTap(bool lock) { m_chrome.setIsLockTap(lock); }
    Q_INVOKABLE void toggleLockTap() { setIsLockTap(!isLockTap()); }
    int immersionIndex() const { return int(immersion()); }
    MyImmersionModel_e immersion() const { return m_chrome.immersion(); }
    bool canHide() const { return m_chrome.canHide(); }
    bool controlsHidden() const { return m_chrome.controlsHidden(); }

    // --- keys: the first held key of the table wins
    static MusicWarpKey_e keyAction(const QSet<int> &held, bool control, bool isVideo)
    {
        return MusicWarpKeys::keyAction(held, control, isVideo);
    }
    // Runs a key going down; true when the page took it.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    void run(MusicWarpKey_e action);
    // The page's window: its key events feed the held keys while the page is shown.
    Q_INVOKABLE void attachWindow(QQuickWindow *window) { m_keys.attachWindow(window); }
    Q_INVOKABLE void detachWindow(QQuickWindow *window) { m_keys.detachWindow(window); }
    const QSet<int> &heldKeys() const { return m_keys.held(); }

    // --- drag to dismiss (fractions of the view height)
    static double dragValue(double value, double delta, double viewHeight)
    {
        return MusicWarpChrome::dragValue(value, delta, viewHeight);
    }
    Q_INVOKABLE double drag(double value, double delta, double viewHeight) const { return dragValue(value, delta, viewHeight); }
    static MusicWarpDismiss_c dismissDecision(double value, std::optional<double> velocity)
    {
        return MusicWarpChrome::dismissDecision(value, velocity);
    }
    // {close, duration} for a view; a velocity of NaN is none
    Q_INVOKABLE QVariantMap dismiss(double value, double velocity) const;

    // --- bars (design units)
    static double ctrlBarHeight(bool hidden, MyImmersionModel_e model, bool column, double viewHeight)
    {
        return MusicWarpChrome::ctrlBarHeight(hidden, model, column, viewHeight);
    }
    Q_INVOKABLE double ctrlBarHeight(bool column, double viewHeight) const
    {
        return ctrlBarHeight(isHiddenMax(), immersion(), column, viewHeight);
    }
    // the immersion menu's item values: 1 immersion, 2 hide only, 4 touch lock
    static QList<int> immersionMenu(MyImmersionModel_e model) { return MusicWarpChrome::immersionMenu(model); }
    Q_INVOKABLE QVariantList immersionMenuItems() const;
    Q_INVOKABLE void immersionMenuChosen(int value) { m_chrome.immersionMenuChosen(value); }
    // the right button: unlock, or the next immersion model
    Q_INVOKABLE void faceTapped() { m_chrome.faceTapped(); }
    static QString faceSvg(bool light, int draw) { return MusicWarpChrome::faceSvg(light, draw); }
    Q_INVOKABLE QString randomFace() const { return m_chrome.randomFace(); }

    // --- the cover
    // The column cover's side b and gap e for a room H high and W wide.
    static QPointF coverGeometry(double roomHeight, double roomWidth, bool hasLyric)
    {
        return MusicWarpCover::coverGeometry(roomHeight, roomWidth, hasLyric);
    }
    Q_INVOKABLE QPointF coverGeometry(double roomHeight, double roomWidth) const
    {
        return coverGeometry(roomHeight, roomWidth, hasLyric());
    }
    static double rowCoverSize(double height, double width) { return MusicWarpCover::rowCoverSize(height, width); }
    static int squareRadius(double size, bool maskBackground) { return MusicWarpCover::squareRadius(size, maskBackground); }
    // The video frame's size for a cover of `size` in `availableWidth`.
    static QSizeF videoFrame(double size, double availableWidth) { return MusicWarpCover::videoFrame(size, availableWidth); }
    Q_INVOKABLE double rowCover(double height, double width) const { return rowCoverSize(height, width); }
    Q_INVOKABLE int radiusOf(double size, bool maskBackground) const { return squareRadius(size, maskBackground); }
    Q_INVOKABLE QSizeF videoFrameOf(double size, double availableWidth) const { return videoFrame(size, availableWidth); }
    // -1 previous song, 1 next song, 0 nothing
    static int swipeAction(double velocity) { return MusicWarpCover::swipeAction(velocity); }
    Q_INVOKABLE void swipeEnded(double velocity);
    static bool miniLyricShown(int showType, bool column) { return MusicWarpCover::miniLyricShown(showType, column); }
    Q_INVOKABLE bool miniLyricWanted(bool column) const { return miniLyricShown(miniLyricShowType(), column); }
    static std::optional<MusicWarpMiniLine_c> miniLine(const LyricSrcEntity_c *lyric, int index)
    {
        return MusicWarpCover::miniLine(lyric, index);
    }

    // --- the stores, for the views
    QObject *player() const { return m_controls.player(); }
    QString songName() const { return m_controls.songName(); }
    QString songArtist() const { return m_controls.songArtist(); }
    bool isPlaying() const { return m_controls.isPlaying(); }
    bool isFavory() const { return m_controls.isFavory(); }
    QString playModelIcon() const { return m_controls.playModelIcon(); }
    bool isVideo() const { return m_cover.isVideo(); }
    QString coverUrl() const { return m_cover.coverUrl(); }
    // The song's cover is empty or failed to load: extract the file's own, once a song.
    Q_INVOKABLE void tryLoadIcon() { m_cover.tryLoadIcon(); }
    bool hasLyric() const;
    int lyricLineCount() const;
    int miniIndex() const { return m_cover.miniIndex(); }
    QString miniText() const { return m_cover.miniText(); }
    QString miniCompanion() const { return m_cover.miniCompanion(); }
    int miniLyricShowType() const { return m_cover.miniLyricShowType(); }
    bool squareIcon() const { return m_cover.squareIcon(); }
    QVariantMap lyricStyle() const;
    bool swipeSwitchSong() const { return m_cover.swipeSwitchSong(); }
    QObject *queue() const;
    int backgroundKind() const { return m_cover.backgroundKind(); }
    QVariantList palette() const { return m_cover.palette(); }
    QString weatherName() const { return m_cover.weatherName(); }
    bool hasQueue() const;
    QString queueName() const;
    int playingRow() const;

    Q_INVOKABLE void playOrPause() { m_controls.playOrPause(); }
    Q_INVOKABLE void prevSong() { m_controls.prevSong(); }
    Q_INVOKABLE void nextSong() { m_controls.nextSong(); }
    Q_INVOKABLE void changePlayModel() { m_controls.changePlayModel(); }
    // Adds or removes the playing song from the favourites; busy until 500 ms after.
    Q_INVOKABLE void toggleFavory() { m_controls.toggleFavory(); }
    Q_INVOKABLE void back();
    Q_INVOKABLE void playRow(int row);
    // The queue's list scrolls to the playing song.
    Q_INVOKABLE void queueToPlaying();
    // Takes one row out of the queue (that row only, even when the song is there twice).
    Q_INVOKABLE void removeRow(int row);
    // The positions as they are removed: last first, each once.
    static QList<int> removalOrder(QList<int> positions);
    Q_INVOKABLE void toCurrentLyricLine();
    // the lyric menu's rows: {icon, img, title, info, action}; the refresh row only for a cloud lyric
    Q_INVOKABLE QVariantList lyricMenuRows() const;
    // Reloads a cloud lyric; refused with its toast for any other.
    Q_INVOKABLE void refreshLyric();
    // The lyric picker for the playing song; the choice goes to that song and its list.
    Q_INVOKABLE void chooseLyric();
    // The global offset's sheet.
    Q_INVOKABLE void showOffsetSheet();
    // "提前 1.5 秒", "延后 -2.0 秒", " 0.0 秒"
    static QString offsetText(double seconds);
    // the overlay button's text for the theme's desktop lyric kind
    Q_INVOKABLE QString overlayText() const;
    Q_INVOKABLE bool overlayShown() const;
    // The overlay button's tap: the drawer's toggle, loading until it completes.
    MyAsyncTap *overlayTap() const { return m_overlayTap; }

    QCoro::Task<> loadWeatherChoice() override;

    // The middleware's world over the stores and this page.
    std::unique_ptr<IMusicWarpWorld> makeWorld();
    // The queue's part: whether a change of song scrolls the queue to it.
    MusicWarpQueue *queuePart() const { return m_queue; }
    // Forgets the stores (before they go): nothing of theirs is read after.
    void disconnectStores();

signals:
    void currentIndexChanged();
    // the shown pager moves to `index`
    void movePager(int index, bool animated);
    void isHiddenMaxChanged();
    void controlsHiddenChanged();
    void isLockTapChanged();
    void immersionChanged();
    void songChanged();
    void playingChanged();
    void playModelChanged();
    void isVideoChanged();
    void coverChanged();
    void lyricChanged();
    void miniLineChanged();
    void settingsChanged();
    void queueChanged();
    void backgroundChanged();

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
    MyAsyncTap *m_overlayTap = nullptr;
    QList<QMetaObject::Connection> m_storeLinks;
};
