#pragma once

#include "entity/lyric_entity.h"

#include <QString>

// The lyric text decoder written the slow and obvious way: the regular expressions
// as they are, over ASCII text only (std::regex reads "\s" and "\d" as ASCII classes,
// the same as for ASCII input). The codec's scanner must give the same lyric.
LyricSrcEntity_c referenceDecodeLrc(const QString &asciiText);
