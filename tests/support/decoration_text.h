#pragma once

#include "quillon/store/theme_decoration.h"

#include <QtGlobal>

// Lets QCOMPARE print decorations that differ.
inline char *toString(const MyDecoration_c &d)
{
    return qstrdup(d.debugText().toUtf8().constData());
}
