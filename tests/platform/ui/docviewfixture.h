// A small document type for the tests of the windowed layer: a text file as one string, a view
// that records what it is told, and an application object that keeps a template for them.
#pragma once

#include "doctemplate.h"
#include "document.h"
#include "mdichildwnd.h"
#include "mdiframewnd.h"
#include "testsupport.h"
#include "view.h"
#include "winapp.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

namespace docviewtest
{

// Deletes what was handed to deleteLater (closed documents and frames).
inline void FlushDeletes()
{
    // No event loop runs in the tests, and processEvents alone does not carry out these deferred
    // deletes, so they are sent by hand; null stands for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class CNoteDoc : public CDocument
{
  public:
    CNoteDoc() { m_bModifiedMarker = true; }

    std::string m_text;
    std::vector<std::string> m_saves; // paths written
    bool m_failSaves = false;

    // An unreadable file returns early, with the old text and the modified flag left as they were.
    bool OnOpenDocument(const std::string& path) override
    {
        const auto bytes = testsupport::ReadWholeFile(path);
        if (!bytes)
            return false;
        m_text = *bytes;
        SetModifiedFlag(false);
        return true;
    }
    // m_failSaves is checked first, so a forced failure leaves the file on disk alone. After a
    // failure the path is not recorded and the document stays modified.
    bool OnSaveDocument(const std::string& path) override
    {
        if (m_failSaves || !testsupport::WriteWholeFile(path, m_text))
            return false;
        m_saves.push_back(path);
        SetModifiedFlag(false);
        return true;
    }
    void Edit(const std::string& text)
    {
        m_text = text;
        SetModifiedFlag(true);
    }
};

class CNoteView : public QWidget, public CView
{
  public:
    explicit CNoteView(QWidget* parent = nullptr) : QWidget(parent)
    {
        // A plain QWidget takes no focus; with this the view gets it by click and by Tab.
        setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* GetWidget() override { return this; }

    std::vector<std::string> m_log;
    void OnInitialUpdate() override { m_log.push_back("initial"); }
    // A hint of 7 with a sender is logged as "update 7 from view", without one as "update 7".
    void OnUpdate(CView* sender, intptr_t hint, void*) override
    {
        m_log.push_back("update " + std::to_string(hint) + (sender ? " from view" : ""));
    }
    void OnActivateView(bool activate, CView*, CView*) override
    {
        m_log.push_back(activate ? "activate" : "deactivate");
    }
};

class CNoteFrame : public CMDIChildWnd
{
};

class CNoteApp : public CWinApp
{
  public:
    CNoteApp() : CWinApp("Layer Test") { SetRegistryKey("Pellwick"); }
    bool InitInstance() override { return true; }

    // The fifth field of the string, .note, is the extension the save dialog is given. Without
    // frames the frame factory is null and a document opens with no window. The application keeps
    // the template, so callers must not delete it.
    CDocTemplate* AddNoteTemplate(bool withFrames = true)
    {
        auto* docTemplate = new CDocTemplate(
            129, "\nNote\nNote File\nNote Files (*.note)\n.note\n\n", [] { return new CNoteDoc; },
            withFrames ? CDocTemplate::FrameFactory([] { return new CNoteFrame; }) : nullptr,
            [](QWidget* parent) { return new CNoteView(parent); });
        AddDocTemplate(docTemplate);
        return docTemplate;
    }
};

} // namespace docviewtest
