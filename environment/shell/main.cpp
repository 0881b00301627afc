// osw, the development environment.
#include "app.h"

int main(int argc, char** argv)
{
    CApp app;
    return app.Run(argc, argv);
}
