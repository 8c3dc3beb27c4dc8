#include <fontconfig/fontconfig.h>

#include "font_warmup.hpp"

namespace suanpan {

// Safe beside Qt's own first call: that finds the configuration loaded, or
// loads one as well and keeps one of the two.
FontWarmup::FontWarmup() : thread_([] { FcInit(); }) {}

FontWarmup::~FontWarmup() { thread_.join(); }

}  // namespace suanpan
