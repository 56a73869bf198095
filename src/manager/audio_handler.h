#pragma once

#include "manager/player_ports.h"
#include "platform/taskbar.h"
#include "quillon/util/event.h"

#include <QObject>

#include <functional>
#include <optional>

class WvnAudioPlayer_c;

// The play queue's moves that taskbar buttons and media keys ask for (the playlist store).
class IAudioHandlerQueuePort {
public:
    virtual ~IAudioHandlerQueuePort() = default;
    virtual void previousSong() = 0;
    // Moves on even from a song that repeat-one would repeat.
    virtual void nextSong() = 0;
};

// Whether the main window is shown (the application shell's window manager).
class IMainWindowPort {
public:
    virtual ~IMainWindowPort() = default;
    virtual bool isWindowVisible() const = 0;
};

enum class WvnAudioHandlerBaseType_e { WindowTaskbar };

// Keeps the desktop's view of the player in step with the player: the taskbar entry of
// the main window (buttons, title as "song - artist", whole-second progress; only while
// the window is shown) and the system's media controls (what plays, its state; always).
// The player reaches it through its taskbar port; clicks and media keys come back
// through the control interface.
class WvnAudioHandler : public QObject, public IPlayerTaskbarPort, public ITaskbarControl {
    Q_OBJECT
public:
    static constexpr qint64 progressThrottleMs = 1000;

    WvnAudioHandler(WvnAudioPlayer_c &player, ITaskbar &taskbar, QObject *parent = nullptr);
    ~WvnAudioHandler() override;

    IAudioHandlerQueuePort *queue = nullptr;
    IMainWindowPort *window = nullptr;

    // Starts listening to the player; a second call is an error and does nothing.
    bool init();
    bool isAvailable() const { return m_baseType.has_value(); }

    // --- the window's taskbar entry; each does nothing while the window is hidden
    void setWindowToolbar();
    void updateWindowToolbarInfo();
    void updateWindowToolbarProgress();
    // Unless onlyProgress: the buttons and the title; then the progress.
    void updatePlaybackState(bool onlyProgress);

    // --- the media item
    static WvnMediaItem_c cCopyWith(const WvnMediaItem_c &item, std::optional<std::optional<qint64>> duration = {},
                                    std::optional<QString> coverUri = {}, std::optional<MyHeaders> coverHeaders = {});
    void cUpdateMediaItemByCopy(const std::function<WvnMediaItem_c(const WvnMediaItem_c &)> &change);
    const std::optional<WvnMediaItem_c> &mediaItem() const { return m_item; }

    // The window's title for a song.
    static QString titleOf(const QString &name, const QString &artist);
    // The three buttons for the player's state.
    static QList<TaskbarButton_c> buttonsFor(bool playing);

    // IPlayerTaskbarPort
    void cUpdateState() override;
    void cUpdateMediaItem(WvnMediaItem_c item) override;
    void updateMediaItemDuration(qint64 ms) override;
    void updateMediaItemCover(QString uri, MyHeaders headers) override;

    // ITaskbarControl
    void play() override;
    void pause() override;
    void playPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void seekBy(qint64 offsetUs) override;
    void seekTo(qint64 positionUs) override;
    void setVolume(double volume) override;
    void setRate(double rate) override;
    qint64 positionUs() const override;

private:
    bool windowVisible() const;
    void publishPlayback();
    void publishMedia();
    void onPosition();

    WvnAudioPlayer_c &m_player;
    ITaskbar &m_taskbar;
    std::optional<WvnAudioHandlerBaseType_e> m_baseType;
    std::optional<WvnMediaItem_c> m_item;
    QString m_album;
    quint64 m_trackNumber = 0;
    MyEventThrottle_c<qint64> m_progressThrottle;
    // where the position should be by now, to tell a jump from playing on
    qint64 m_lastPositionMs = 0;
    qint64 m_lastPositionAt = 0;
    quint64 m_lastOpening = 0; // the player's opening the position belongs to
};
