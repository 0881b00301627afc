// The application's answers to the libraries below it: the output document's host and the user
// tools' context.
#pragma once

// Installs them (once; they follow whichever application object is running).
void InstallAppHosts();
