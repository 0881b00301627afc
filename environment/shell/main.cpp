// osw, the development environment.
#include "app.h"
#include "childframe.h"
#include "textdoc.h"
#include "textedit.h"

int main(int argc, char** argv)
{
    // Source files open as source documents in split-pane windows of source views.
    CApp::SetTextDocumentType({[] { return new CTextDoc; }, [] { return new CChildFrame; },
                               [](QWidget* parent) { return new CTextEdit(parent); }});
    CApp app;
    return app.Run(argc, argv);
}
