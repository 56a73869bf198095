#pragma once
// The program's application root over a loopback service, for tests of the running
// program. By default it shows nothing on the screen (a recording window layer) and has
// no tray; with a real window the main window is shown as the program shows it. The
// end of the rig puts every process-wide store and setting back.

#include "app/shell/app_root.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/shell/global_store.h"
#include "support/recording_window_layer.h"

struct RootRig {
    enum class Window { Recorded, Real };

    FakeService service;
    RecordingWindowLayer layer;
    WvnAppRoot root;
    explicit RootRig(Window window = Window::Recorded)
    {
        service.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 200));
        MyUrl_e::myUrl_prefix = service.prefix();
        WvnNetManager_c::resetForTests();
        if (window == Window::Recorded) {
            root.setWindowLayer(&layer);
            root.setShowWindow(false);
        }
        root.setUseTray(false);
        root.setAskAgreement(false);
    }
    ~RootRig()
    {
        if (root.audioStore)
            QCoro::waitFor(root.audioStore->onClose());
        WvnRoute_c::to().clear();
        WvnDataBase::closeForTests();
        MyGlobalStoreBase::resetForTests();
        MyUrl_e::resetToDefaults();
        WvnNetManager_c::resetForTests();
        WvnGlobalUtil_c::resetForTests();
        GlobalStore::appArg.clear();
    }
    RootRig(const RootRig &) = delete;
    RootRig &operator=(const RootRig &) = delete;

    bool start(QList<WvnStartStep> stores, QList<WvnStartStep> firstBuild, QList<WvnStartStep> hook)
    {
        return QCoro::waitFor(root.start(std::move(stores), std::move(firstBuild), std::move(hook)));
    }
    bool start() { return start(root.storeSteps(), root.firstBuildSteps(), root.startHookSteps()); }
};
