#pragma once
// Where Tollwick's shipped files are: installed under the prefix's data
// folder (share/tollwick beside bin/), or in the source tree when run from the
// build folder (left out of package builds: TOLLWICK_FIND_SOURCE_RESOURCES=OFF).

#include <QString>

namespace tollwick {

// The folder of the help pages; empty when neither place has them.
QString HelpDirectory();

} // namespace tollwick
