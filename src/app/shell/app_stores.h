#pragma once

#include "quillon/manager/route.h"

#include <functional>

class AliDrivePlugin_c;
class AudioStore;
class BaiduPanPlugin_c;
class BiliPlugin_c;
class FFMpegHelper;
class GlobalStore;
class LocalLibrary;
class LyricStore;
class MsgStore;
class MusicCloudStore;
class MyRoute_c;
class PlaylistStore;
class PluginsStore;
class SettingStore;
class SrcStore;
class ThemeStore;
class UserStore;
class WebdavStore;
class WvnImageLoader_c;
class WvnMediaCoder_c;
class WvnNetManager_c;
class WvnScriptManager;
class QObject;

// The process's stores, its navigator and its network manager, as the application root
// made them; the root fills it once, and a route hands it to the state of each page it
// makes. A page state names what it uses in its constructor and keeps those pointers;
// a test fills only the ones its state uses, with stores of its own. Null: not made.
struct AppStores : MyRouteContext {
    GlobalStore *global = nullptr;
    SrcStore *src = nullptr;
    SettingStore *setting = nullptr;
    ThemeStore *theme = nullptr;
    AudioStore *audio = nullptr;
    UserStore *user = nullptr;
    PlaylistStore *playlist = nullptr;
    LyricStore *lyric = nullptr;
    LocalLibrary *library = nullptr;
    MsgStore *msg = nullptr;
    PluginsStore *plugins = nullptr;
    WvnScriptManager *scripts = nullptr;
    WebdavStore *webdav = nullptr;
    MusicCloudStore *musicCloud = nullptr;
    MyRoute_c *navigator = nullptr;
    WvnNetManager_c *net = nullptr;
    // The process's clients of the outside services and its media tools.
    BiliPlugin_c *bili = nullptr;
    AliDrivePlugin_c *aliDrive = nullptr;
    BaiduPanPlugin_c *baiduPan = nullptr;
    WvnMediaCoder_c *coder = nullptr;
    FFMpegHelper *ffmpeg = nullptr;
    WvnImageLoader_c *images = nullptr;

    // The stores a navigator's context holds; an empty set when it has none (a test's
    // navigator), so a page made there shows without stores.
    static const AppStores &of(const MyRouteContext *context);
};

// How a route makes its page's state from the stores, owned by `parent` (the page).
using MakePageState = std::function<QObject *(const AppStores &stores, QObject *parent)>;

// The navigator's form of a state maker.
MyRoutePage_c::MakeState routeState(MakePageState make);
