// An application object that records the files it is asked to open.
#include "recordingapp.h"

CRecordingApp::CRecordingApp() : CWinApp("Ostrakine Development Environment") {}

CDocument* CRecordingApp::OpenDocumentFile(const std::string& path)
{
    m_opened.push_back(path);
    return m_refuse ? nullptr : &m_document;
}
