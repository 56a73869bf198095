#pragma once

#include "quillon/util/src.h"

// Reads a kind-specific info record into a fresh one and takes it over only when the
// whole object was accepted: a refused or broken object leaves the record as it was,
// so a locator that keeps its whole text writes back exactly the text it was read from.
template<class Info, class ReadOwn> bool readInfoFresh(Info &self, const Json &map, ReadOwn readOwn)
{
    Info r;
    if (!r.MySrcInfo_c::oFromJson(map) || !readOwn(r))
        return false;
    self = std::move(r);
    return true;
}
