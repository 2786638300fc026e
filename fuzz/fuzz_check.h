// What the fuzz targets share: a property that must hold, or the run stops with what broke.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run, as libFuzzer takes a crash, naming what failed; `detail` adds to it where given.
inline void check(bool holds, const char* what, const char* detail = "")
{
    if (!holds) {
        std::fprintf(stderr, "%s%s\n", what, detail);
        std::abort();
    }
}

}  // namespace fuzz
