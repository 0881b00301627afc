// Entry points of the shell's small windows for the application's start-up and its commands: the
// splash window, the tip of the day, the Options dialog and the About box.
#pragma once

#include <string>

class QWidget;

// Start-up: enables the splash window when allowed (the option "ShowSplash" and a command line
// that allows it) and shows it without an owner.
void ShowStartupSplash(bool allowed);

// Start-up: builds the tip of the day without a parent and shows it when its start-up flag (the
// option "StartUp") is set; true when it was shown or beeped for a missing tips file. folder
// names the tips file's folder (empty: the program's folder).
bool ShowTipAtStartupIfWanted(const std::string& folder = {});

// Help, Tip of the Day: the tip of the day without a parent; only a beep without a tips file.
void RunTipOfTheDay(const std::string& folder = {});

// Tools, Options: the Options dialog without a parent, modal; true when it ended with OK (the
// options were written; the caller then restarts the automatic save and stores the options).
bool RunOptionsDialog();

// Help, About: the About box, modal.
void RunAboutBox(QWidget* parent = nullptr);

// The automatic save's timer period for an interval in minutes: an interval below one minute
// (0 is accepted by the Options dialog) counts as one minute, and a long one stops at the
// longest period a timer takes instead of overflowing.
int AutoSavePeriodMs(int minutes);
