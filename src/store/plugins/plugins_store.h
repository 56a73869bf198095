#pragma once

#include "entity/plugin_item.h"
#include "entity/screen_mask_config.h"
#include "quillon/store/store.h"
#include "store/playback/audio_wave_controller.h"

#include <QColor>
#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>

class MyLogger;
class OutDriveUploadController_c;


// What the plug-in store asks of the parts around it; the application root installs each.
struct PluginsStorePorts {
    // the audio store's in-memory waveforms go when the music animation is removed
    std::function<void()> clearAudioWaveCache;
    // a message to the desktop lyric process (dropped when none is connected)
    std::function<void(qint64 cmd, Json content)> overlay;
};

// The installed plug-ins and one switch per built-in feature they turn on. A plug-in
// is a record: installing one runs no downloaded code, it only switches a feature
// of the player on. The switches are rebuilt at every start from the plug-in rows.
class PluginsStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool enableBili READ enableBili NOTIFY flagsChanged)
    Q_PROPERTY(bool enableMusicCloud READ enableMusicCloud NOTIFY flagsChanged)
    Q_PROPERTY(bool enableWebdav READ enableWebdav NOTIFY flagsChanged)
    Q_PROPERTY(bool enableScreenMask READ enableScreenMask NOTIFY flagsChanged)
    Q_PROPERTY(bool enableScript READ enableScript NOTIFY flagsChanged)
    Q_PROPERTY(bool enableAudioEffect READ enableAudioEffect NOTIFY flagsChanged)
    Q_PROPERTY(bool enableAliDrive READ enableAliDrive NOTIFY flagsChanged)
    Q_PROPERTY(bool enableAudioWave READ enableAudioWave NOTIFY flagsChanged)
    Q_PROPERTY(bool enableTavrinClock READ enableTavrinClock NOTIFY flagsChanged)
    Q_PROPERTY(bool enableBaiduPan READ enableBaiduPan NOTIFY flagsChanged)
    Q_PROPERTY(bool tavrinClockShowIcon READ tavrinClockShowIcon NOTIFY tavrinClockShowIconChanged)
    Q_PROPERTY(bool maskLoaded READ maskLoaded NOTIFY screenMaskChanged)
    Q_PROPERTY(bool maskEnable READ maskEnable NOTIFY screenMaskChanged)
    Q_PROPERTY(QColor maskColor READ maskColor NOTIFY screenMaskChanged)
    Q_PROPERTY(bool maskDefaultColor READ maskDefaultColor NOTIFY screenMaskChanged)
    Q_PROPERTY(double maskOpacity READ maskOpacity NOTIFY screenMaskChanged)
    Q_PROPERTY(QObject *audioWaveController READ audioWaveObject NOTIFY audioWaveControllerChanged)
public:
    explicit PluginsStore(QObject *parent = nullptr);
    ~PluginsStore() override;

    static PluginsStore *to();
    static const MyLogger &mylog(); // "PluginsStore"

    PluginsStorePorts ports;

    // Everything off and empty; run once when the store is made.
    void buildInstance();
    // Loads the installed plug-ins in the supported order, awaiting each one's start hook.
    QCoro::Task<> initDo() override;

    bool hasInstall(qint64 tag) const { return installedPlugins.contains(tag); }
    static bool isSupport(qint64 tag) { return MyPluginItem_c::isSupport(tag); }
    std::optional<MyPluginItem_c> installed(qint64 tag) const;
    std::optional<MyPluginItem_c> autoSwitchInit(const Json &json) const;
    std::optional<MyPluginItem_c> autoSwitchInitByJsonStr(const QString &text) const;
    std::optional<MyPluginItem_c> autoSwitchInitByTag(qint64 tag) const;

    // The catalogue of the tags; none when the service gave no good answer.
    QCoro::Task<std::optional<QList<MyPluginItem_c>>> getPluginList(QList<qint64> tags);
    // The catalogue completed with the built-in descriptors; never empty.
    QCoro::Task<QList<MyPluginItem_c>> getSupportPluginList();
    // Checks the version range (alert when it does not fit), runs the kind's install
    // hook unless it is an update, then keeps and stores the descriptor.
    QCoro::Task<> install(MyPluginItem_c item);
    QCoro::Task<> remove(MyPluginItem_c item);
    QCoro::Task<> setEnableAudioWave(bool on);

    // The kinds' start, install and remove hooks, from their one table.
    QCoro::Task<bool> onInstall(const MyPluginItem_c &item);
    QCoro::Task<> onInit(const MyPluginItem_c &item);
    QCoro::Task<> onRemove(const MyPluginItem_c &item);

    bool flag(qint64 tag) const { return m_flags.value(tag, false); }
    void setFlag(qint64 tag, bool on);
    bool enableBili() const { return flag(1); }
    bool enableMusicCloud() const { return flag(2); }
    bool enableWebdav() const { return flag(3); }
    bool enableScreenMask() const { return flag(4); }
    bool enableScript() const { return flag(5); }
    bool enableAudioEffect() const { return flag(6); }
    bool enableAliDrive() const { return flag(7); }
    bool enableAudioWave() const { return flag(8); }
    bool enableTavrinClock() const { return flag(9); }
    bool enableBaiduPan() const { return flag(10); }

    // --- the full-window clock's picture flag (row 1230001)
    bool tavrinClockShowIcon() const { return m_tavrinClockShowIcon; }
    // none flips the flag; then the row is written
    QCoro::Task<> setTavrinClockShowIcon(std::optional<bool> value);
    Q_INVOKABLE void flipTavrinClockShowIcon();
    // Only a row holding exactly "true" turns the picture on.
    QCoro::Task<> initTavrinClockConfig();

    // --- the screen mask (row 1230000)
    std::optional<ScreenMaskConfig_c> screenMaskConfig;
    QCoro::Task<> initScreenMaskConfig();
    // Loads the configuration first when needed, edits it, tells the desktop lyric and writes the row.
    QCoro::Task<> setScreenMaskConfig(std::function<void(ScreenMaskConfig_c &)> edit);
    bool maskLoaded() const { return screenMaskConfig.has_value(); }
    bool maskEnable() const { return screenMaskConfig && screenMaskConfig->enable; }
    QColor maskColor() const { return screenMaskConfig ? screenMaskConfig->color : QColor::fromRgba(0xFF000000); }
    bool maskDefaultColor() const { return !screenMaskConfig || screenMaskConfig->isDefaultColor(); }
    double maskOpacity() const { return screenMaskConfig ? screenMaskConfig->opacity : 0; }
    Q_INVOKABLE void loadScreenMask();
    Q_INVOKABLE void flipMaskEnable();
    Q_INVOKABLE void setMaskColor(const QColor &color);
    Q_INVOKABLE void pickMaskColor();
    Q_INVOKABLE void askResetMaskColor();
    // the fraction (0 .. 1) of the opacity control's length
    Q_INVOKABLE void setMaskOpacity(double fraction);

    AudioWaveController *audioWaveController() const { return m_audioWave; }
    QObject *audioWaveObject() const;

    QMap<qint64, MyPluginItem_c> installedPlugins;
    // the running upload of the first drive's list pages: one at a time
    QPointer<OutDriveUploadController_c> aliDriveUploadController;

signals:
    void flagsChanged();
    void tavrinClockShowIconChanged();
    void screenMaskChanged();
    void audioWaveControllerChanged();

private:
    void disposeAudioWave();
    QMap<qint64, bool> m_flags;
    bool m_tavrinClockShowIcon = false;
    QPointer<AudioWaveController> m_audioWave;
    AliveToken m_alive;
};
