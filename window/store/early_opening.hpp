// The kept evening opened before the application object exists.
#pragma once

#include <QString>
#include <optional>

#include "evening_keeper.hpp"

namespace suanpan {

// Begins to open the file in `folder`, and to read the evening it kept, on a
// thread of its own while the application object is still to be made, where
// Qt finds its SQL driver without one: then the evening is read while the
// application connects to the display. Elsewhere it begins nothing, and the
// file is opened once the application exists.
std::optional<StoreOpening> openBeforeApplication(const QString& folder);

}  // namespace suanpan
