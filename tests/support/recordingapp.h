// An application object for windowed tests: it records every file that a window asks it to open
// instead of opening it, and answers with a document of its own (or with nothing, when told to
// refuse).
#pragma once

#include "document.h"
#include "winapp.h"

#include <string>
#include <vector>

class CRecordingApp : public CWinApp
{
  public:
    CRecordingApp();
    bool InitInstance() override { return true; }
    CDocument* OpenDocumentFile(const std::string& path) override;

    std::vector<std::string> m_opened;
    bool m_refuse = false;
    CDocument m_document;
};
