#pragma once

// The desktop lyric's kinds, stored as 1 to 4 in this order.
enum class CantrelOverlayType_e { Barrage, statuBar, Desktop, Gradient };
