#pragma once

#include "quillon/store/store.h"
#include "quillon/util/net.h"
#include "store/playlists/playlist_ports.h"
#include "quillon/util/setting_keys/shell.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class IWindowLayer;
class IBarragePort;
class AudioStore;
class SrcStore;

// What the close button of the title bar does.
enum class ExitAppBtnClickEventType_e { AskForUser, CloseApp, HideApp };

class ExitAppBtnClickEventType_c {
public:
    static QString toName(ExitAppBtnClickEventType_e v); // "询问", "退出", "后台播放"
    static int toCode(ExitAppBtnClickEventType_e v);     // 1, 2, 3
    static std::optional<ExitAppBtnClickEventType_e> fromCode(qint64 code);
    static QString toText(ExitAppBtnClickEventType_e v); // "ExitAppBtnClickEventType_e.AskForUser"
};

template<> struct MySettingCodec<ExitAppBtnClickEventType_e>
    : MySettingCodes<ExitAppBtnClickEventType_e, &ExitAppBtnClickEventType_c::toCode,
                     &ExitAppBtnClickEventType_c::fromCode> {};

// The store of the application window as a whole: the launch arguments, the store
// locators, the close button's policy, the window kept on top, showing and hiding
// the window, the files named at start, and the service's availability.
class GlobalStore : public MyGlobalStoreBase {
    Q_OBJECT
    Q_PROPERTY(qint64 serverAvailable READ serverAvailable NOTIFY serverAvailableChanged)
public:
    explicit GlobalStore(QObject *parent = nullptr);
    ~GlobalStore() override;

    // The registered store; nullptr before one is registered.
    static GlobalStore *to();

    // The process's command-line arguments, kept before anything else runs.
    static QStringList appArg;

    // Locators of the registered stores; reading one that does not exist is a programming error.
    static GlobalStore *global_s();
    static AudioStore *audio_s();
    static SrcStore *src_s();

    // What the application root installs.
    IWindowLayer *window = nullptr;
    IBarragePort *barrage = nullptr;
    IShareListPort *shareList = nullptr;

    // --- settings
    WVN_SETTING_PROPERTY(bool, isAlwaysTop)
    MyStoreSetting<bool> isAlwaysTop{this, WvnSettingKey::AlwaysTopWindow, false, &GlobalStore::isAlwaysTopChanged};
    Q_PROPERTY(int exitAppBtnClickEventType READ exitPolicyCode NOTIFY exitAppBtnClickEventTypeChanged)
    MyStoreSetting<ExitAppBtnClickEventType_e> exitAppBtnClickEventType{this,
        WvnSettingKey::ExitAppBtnClickEventType, ExitAppBtnClickEventType_e::AskForUser,
        &GlobalStore::exitAppBtnClickEventTypeChanged};
    int exitPolicyCode() const { return int(exitAppBtnClickEventType.value()); }

    qint64 serverAvailable() const { return m_serverAvailable; }

    void buildInstance();
    // Sets the store bases' references (the global one here; the others join with their stores).
    static void initStore(GlobalStore *global);
    // Reads the two rows, then asks for the service's availability unless `offline`.
    QCoro::Task<> initDo() override;
    QCoro::Task<> initDo(bool offline);

    // Assigns, notifies and writes the row; the task ends with the write.
    QCoro::Task<bool> setExitAppBtnClickEventType(ExitAppBtnClickEventType_e value);
    static constexpr qint64 pinnedTipMs = 1500; // the "窗口已置顶" snack bar
    // None toggles. The stored state is what the window reports afterwards.
    QCoro::Task<> setAlwaysTopWindow(std::optional<bool> value = std::nullopt, bool doTip = false);
    QCoro::Task<bool> flushAlwaysTopWindow();

    // Shows (restoring a minimised window) and focuses the window; hides it. The desktop
    // lyric hears of it first.
    static void desktopShowWindow();
    static void desktopHideWindow();

    // Hands the launch arguments to the play queue; true when there were any.
    static bool initSongIntent();

    // The service's availability: 200 available, anything else not; failures give 500.
    // Without `prefix` it asks the configured service and keeps the status. With a
    // `prefix` it probes that server: nothing is kept and no sign-in token or session
    // goes with the request, since the server is not (yet) the user's service.
    // doErrTip: a failure is told with a toast; the start's own probe only logs it
    QCoro::Task<qint64> getServerAvailable(MyHeaders header = MyHeaders(), std::optional<QString> prefix = std::nullopt,
                                           bool doErrTip = false);
    // The status an availability reply gives.
    static qint64 availabilityOf(const MyNetResp &resp);

    static constexpr const char *availablePath = "/api/global/available";

signals:
    void exitAppBtnClickEventTypeChanged();
    void serverAvailableChanged();

private:
    qint64 m_serverAvailable = 200;
};
