// The system's font configuration read on a thread of its own while the
// program starts, so that the window's first font does not wait for it.
#pragma once

#include <thread>

namespace suanpan {

// Made before the application object: the system's font configuration is
// read (fontconfig parses its files and maps its caches, several
// milliseconds) while the application connects to the display, and the
// first font asked for finds it loaded. The thread ends before the object
// does. Where fonts are listed without such a configuration, as on Windows,
// it does nothing.
class FontWarmup {
public:
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::thread thread_;
};

}  // namespace suanpan
