// Entry points of the shell's small windows.
#include "shelldialogs.h"

#include "aboutdlg.h"
#include "optiondialog.h"
#include "promptservice.h"
#include "splashwnd.h"
#include "tipdlg.h"

#include <algorithm>
#include <climits>

// Each dialog lives on the stack for one modal run, while the splash window stays up after its
// call returns.
void ShowStartupSplash(bool allowed)
{
    if (!allowed)
        return;
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(nullptr);
}

bool ShowTipAtStartupIfWanted(const std::string& folder)
{
    CTipDlg tip(nullptr, folder);
    // The flag is read from the built dialog, so the object is needed even when nothing is shown.
    if (!tip.m_bStartup)
        return false;
    tip.DoModal();
    return true;
}

void RunTipOfTheDay(const std::string& folder)
{
    CTipDlg tip(nullptr, folder);
    tip.DoModal();
}

bool RunOptionsDialog()
{
    COptionDialog dialog;
    return dialog.DoModal() == IDOK;
}

void RunAboutBox(QWidget* parent)
{
    CAboutDlg dialog(parent);
    dialog.DoModal();
}

int AutoSavePeriodMs(int minutes)
{
    // Computed in 64 bits: 40000 minutes make 2400000000 ms, which exceeds an int and is cut to
    // INT_MAX.
    const long long period = std::max(1, minutes) * 60000LL;
    return static_cast<int>(std::min<long long>(period, INT_MAX));
}
