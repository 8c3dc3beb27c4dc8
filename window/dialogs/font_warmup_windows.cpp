/*
 * Nothing to warm here: no thread is started or joined.
 */
#include "font_warmup.hpp"

namespace suanpan {

FontWarmup::FontWarmup() = default;

FontWarmup::~FontWarmup() = default;

}  // namespace suanpan
