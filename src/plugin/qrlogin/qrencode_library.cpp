// libqrencode draws the login page's code only: it is opened by its first call, not
// linked, so a start never loads it.
#include "platform/lazy_library.h"

#include <qrencode.h>

namespace {

LazyLibrary g_qrencode{WVN_SONAME_QRENCODE};

} // namespace

WVN_FORWARD(g_qrencode, QRcode *, QRcode_encodeString8bit, (const char *text, int version, QRecLevel level),
            (text, version, level))
WVN_FORWARD(g_qrencode, void, QRcode_free, (QRcode * code), (code))
