#pragma once

#include "quillon/util/src.h"

// An image locator: a source locator over the base info record, for covers, icons,
// avatars and backgrounds. It equals a plain locator with the same text and kind.
class MySrcImage_c : public MySrc_c<MySrcInfo_c> {
public:
    using MySrc_c<MySrcInfo_c>::MySrc_c;
};
