#pragma once

#include <memory>

class AudioStore;
class GlobalStore;
class PlaylistStore;
class PluginsStore;
class SrcStore;
class ThemeStore;
class UserStore;
class WvnBarrageOverlay;
class WvnScriptManager;
class QObject;

// The plug-in store's and the automated tasks' ports, installed by the application root:
// the works act on the player, the queue, the theme, the window and the desktop lyric;
// the player feeds the music animation and the task runtime; the views offer the task sheet.
class WvnPluginsWiring {
public:
    struct Stores {
        PluginsStore *plugins = nullptr;
        WvnScriptManager *scripts = nullptr;
        AudioStore *audio = nullptr;
        PlaylistStore *playlist = nullptr;
        ThemeStore *theme = nullptr;
        UserStore *user = nullptr;
        GlobalStore *global = nullptr;
        SrcStore *src = nullptr;
        WvnBarrageOverlay *overlay = nullptr; // the desktop lyric's controller: the mask at its start
    };
    explicit WvnPluginsWiring(Stores stores);
    ~WvnPluginsWiring();

    void install();
    // After the plug-ins loaded: the task runtime starts only when its plug-in is on.
    void afterPluginsLoaded();

private:
    struct Ports;
    Stores m_s;
    std::unique_ptr<Ports> m_ports;
};
