// ostrastart: brings the current user's settings up to date with the installed kit.
#include "settingsinitializer.h"

int main()
{
    CSettingsInitializer initializer;
    return initializer.Run();
}
