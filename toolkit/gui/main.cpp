// The unit toolkit: a dialog program that downloads applications to the unit.
#include "appapp.h"

int main(int argc, char** argv)
{
    CAppApp theApp;
    return theApp.Run(argc, argv);
}
