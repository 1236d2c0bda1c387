#pragma once
// --tiny: every benchmark fills a few rows instead of its full data size and runs each measure once,
// so that one run goes through all its paths and result checks in seconds (ctest runs them so; the
// times printed then mean nothing). Taken out of the arguments before Qt and the benchmark library
// read them.
#include <cstring>

namespace vorta::tiny {

inline bool takeFlag(int& argc, char** argv)
{
    bool tiny = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tiny") == 0)
            tiny = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return tiny;
}

} // namespace vorta::tiny
