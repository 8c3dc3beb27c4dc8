#include "early_opening.hpp"

namespace suanpan {

// Qt's plugins are found in the folder Qt was installed with, known before
// the application exists.
std::optional<StoreOpening> openBeforeApplication(const QString& folder) {
    return EveningKeeper::openAhead(folder);
}

}  // namespace suanpan
