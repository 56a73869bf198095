/*
 * Answers without suspending and without looking at which permission is asked for.
 */
#include "platform/permissions.h"

QCoro::Task<WvnPermissionAnswer_e> DesktopPermissions::request(WvnPermission_e)
{
    co_return WvnPermissionAnswer_e::Granted;
}
