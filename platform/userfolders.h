// The user's own folders: the home folder, and the folder that receives the build products.
#pragma once

#include <string>

namespace userfolders
{

// $HOME when it is an absolute folder, else the user's entry in the password database; empty
// when neither names one.
std::string HomeFolder();

// The folder below which the kit's make files put a project's build products (the makefile's
// OUTDIR is added below it): $OSTRAKINE_OUTPUT when it is an absolute folder, else
// $XDG_DATA_HOME/ostrakine, else ~/.local/share/ostrakine. Empty without a home folder. The make
// include file common.mak chooses the same folder.
std::string OutputFolder();

} // namespace userfolders
