// The settings of a quiet osw for the benchmarks that start it: the kit's mounts, so that start-up
// asks nothing, and neither the splash window (it would take the first key) nor the tip of the day.
#pragma once

#include <string>

namespace benchsupport
{

// Writes folder/machine.reg (with "/Ostrakine.sdk" mounted on sdkFolder) and folder/user.reg, the
// files that OSTRAKINE_HKLM and OSTRAKINE_HKCU are then to name.
void WriteQuietOswProfile(const std::string& folder, const std::string& sdkFolder);

} // namespace benchsupport
