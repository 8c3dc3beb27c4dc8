// The tally's folder on Windows: under the user's %APPDATA%, which only the
// user can read already; the folder is made, nothing more.
#include <QDir>

#include "tally_store.hpp"

namespace suanpan::store_files {

bool keepPrivate(const QString& folder, const QString& /*file*/) { return QDir().mkpath(folder); }

}  // namespace suanpan::store_files
