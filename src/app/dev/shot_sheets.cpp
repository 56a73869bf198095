/*
 * Turns a sheet's name into a function that opens that sheet in its demo form; no sheet opens
 * until the caller runs it.
 */
#include "app/dev/shot_sheets.h"

#include "app/cloud/music_cloud_picker.h"
#include "app/drives/drive_demo.h"
#include "app/webdav/webdav_picker.h"

std::function<void()> wvnShotSheet(const QString &name)
{
    if (name == QLatin1String("cloudPicker"))
        return [] { WvnMusicCloudPicker::showDemo(false); };
    if (name == QLatin1String("cloudChosen"))
        return [] { WvnMusicCloudPicker::showDemo(true); };
    if (name == QLatin1String("webdavPicker"))
        return [] { WvnWebdavPicker::showDemo(); };
    // The function keeps its own copy of the name, since it may run after the caller's string is
    // gone.
    if (name == QLatin1String("aliPicker") || name == QLatin1String("baiduPicker")
        || name == QLatin1String("driveChosen") || name == QLatin1String("driveSearch"))
        return [name] { WvnDriveDemo().show(name); };
    return {};
}
