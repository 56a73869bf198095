/*
 * Sets up the download queue object, passing its parent to QObject.
 */
#include "store/download_src_controller.h"

DownloadSrcController::DownloadSrcController(QObject *parent)
    : QObject(parent)
{
}
