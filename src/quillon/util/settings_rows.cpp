#include "quillon/util/settings_rows.h"

namespace {
ISettingsRowsPort *g_port = nullptr;
}

ISettingsRowsPort *ISettingsRowsPort::get()
{
    return g_port;
}

void ISettingsRowsPort::install(ISettingsRowsPort *port)
{
    g_port = port;
}
