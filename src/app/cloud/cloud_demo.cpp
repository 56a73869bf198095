/*
 * Picks a demo sheet by its kind; "chosen" opens the cloud picker with true, and an unknown kind
 * opens it with false.
 */
#include "app/cloud/cloud_demo.h"

#include "app/cloud/music_cloud_picker.h"
#include "app/webdav/webdav_picker.h"

void WvnCloudPickerDemo::show(const QString &kind)
{
    if (kind == QLatin1String("webdav"))
        WvnWebdavPicker::showDemo();
    else if (kind == QLatin1String("search"))
        WvnMusicCloudList::showSearchDemo({}); // generated rows over no stores
    else
        WvnMusicCloudPicker::showDemo(kind == QLatin1String("chosen"));
}
