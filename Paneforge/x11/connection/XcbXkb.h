// XcbXkb: includes xcb's XKB protocol header, which names a structure field "explicit" (a C++
// keyword); include it through here and nowhere else.
#pragma once

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
