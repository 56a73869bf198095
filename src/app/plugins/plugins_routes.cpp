/*
 * Builds the table rows that join a path with a QML file and, for pages that need one, a function
 * making the page's state from the stores and a parent. Those states are made when the function is
 * called, while the sheet rows for development carry finished sample objects in their properties.
 */
#include "app/plugins/audio_effect_page.h"
#include "app/plugins/plugins_manager_page.h"
#include "app/plugins/script_views.h"
#include "app/shell/route_table.h"

using RouteRows::page;

namespace {

// a sheet of the task views drawn in place, over a sample state
MyRoutePage_c scriptSheetGallery(const QString &name, const QString &content, const QString &title, QObject *state)
{
    // The state goes in under the property name "sheet", the same name the real task sheets use,
    // so one content file serves both.
    return MyRoutePage_c{name, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")),
        {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), WvnRoute_c::shellPage(content)},
            {QStringLiteral("contentTitle"), title},
            {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("sheet"), QVariant::fromValue(state)}}}}};
}

// the add and edit pages' state
MakePageState scriptEditor(bool editing)
{
    // Only the flag is captured; the stores arrive with the call. A task passed as the route
    // argument also switches the page to editing, whatever the flag says.
    return [editing](const AppStores &s, QObject *parent) {
        auto *state = new WvnScriptEditPage(s.audio, s.navigator, parent);
        state->setEditing(editing);
        return state;
    };
}

} // namespace

// The gallery objects come from functions with static locals, so the first call here creates them
// and a later call returns rows over the same objects.
QList<MyRoutePage_c> pluginsRoutes()
{
    return {
        page(QStringLiteral("/plugins/audioEffect"), QStringLiteral("AudioEffectPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnAudioEffectPage(s.audio, parent); }),
        page(QStringLiteral("/plugins/manager"), QStringLiteral("PluginsManagerPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnPluginsManagerPage(s.plugins, parent); }),
        page(QStringLiteral("/plugins/tavrinClock"), QStringLiteral("TavrinClockPage.qml")),
        page(QStringLiteral("/plugins/tavrinClock/setting"), QStringLiteral("TavrinClockSetting.qml")),
        page(QStringLiteral("/plugins/screenMask"), QStringLiteral("ScreenMaskPage.qml")),
        page(QStringLiteral("/script/addscript"), QStringLiteral("AddScriptPage.qml"), scriptEditor(false)),
        page(QStringLiteral("/script/editscript"), QStringLiteral("EditScriptPage.qml"), scriptEditor(true)),
        // the task sheets and the edit page over samples, for people to look at
        scriptSheetGallery(QStringLiteral("/dev/sheets/script"), QStringLiteral("ScriptSheetContent.qml"),
            QStringLiteral("自动任务"), WvnScriptGallery::taskSheet()),
        scriptSheetGallery(QStringLiteral("/dev/sheets/scriptTime"), QStringLiteral("ScriptTimeSheetContent.qml"),
            QStringLiteral("选择触发的时间点"), WvnScriptGallery::timeSheet()),
        scriptSheetGallery(QStringLiteral("/dev/sheets/scriptVolume"), QStringLiteral("ScriptStepSheetContent.qml"),
            QStringLiteral("调整音量"), WvnScriptGallery::volumeSheet()),
        page(QStringLiteral("/dev/script/edit"), QStringLiteral("EditScriptPage.qml"), scriptEditor(true),
            {{QStringLiteral("sampleTask"), WvnScriptGallery::sampleTask()}}),
    };
}
