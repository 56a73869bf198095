#pragma once

#include "app/shell/app_stores.h"

#include <memory>

class WvnBarrageOverlay;

// The plug-in store's and the automated tasks' ports, installed by the application root:
// the works act on the player, the queue, the theme, the window and the desktop lyric;
// the player feeds the music animation and the task runtime; the views offer the task sheet.
class WvnPluginsWiring {
public:
    // The desktop lyric's controller gets the mask at its start.
    WvnPluginsWiring(const AppStores &stores, WvnBarrageOverlay *overlay);
    ~WvnPluginsWiring();

    void install();
    // After the plug-ins loaded: the task runtime starts only when its plug-in is on.
    void afterPluginsLoaded();

private:
    struct Ports;
    AppStores m_s;
    WvnBarrageOverlay *m_overlay;
    std::unique_ptr<Ports> m_ports;
};
