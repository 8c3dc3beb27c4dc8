#include "early_opening.hpp"

namespace suanpan {

// The program's qt.conf names the folder of Qt's plugins, and Qt reads it
// from beside the program only once the application exists.
std::optional<StoreOpening> openBeforeApplication(const QString&) { return std::nullopt; }

}  // namespace suanpan
