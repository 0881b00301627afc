// The settings notice.
#include "settingsnotifier.h"

// Built on first use; Announce emits through this same object, so everything connected to it is
// reached.
CSettingsNotifier& CSettingsNotifier::Instance()
{
    static CSettingsNotifier notifier;
    return notifier;
}

void CSettingsNotifier::Announce(Change change)
{
    emit Instance().settingsChanged(change);
}
