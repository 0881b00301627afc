// Test doubles of the project framework's surroundings: a host that records every question and
// answers from a script, and a workspace with fake document frames and a fake project tree.
#pragma once

#include "inifile.h"
#include "ostrakineproject.h"
#include "projecthost.h"
#include "projectmanager.h"
#include "projectviewbase.h"
#include "projectworkspace.h"
#include "sessionframe.h"

#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Installs itself as the host while it lives.
class CScriptedProjectHost : public CProjectHost
{
  public:
    // One recorded message box, with the arguments as the framework passed them.
    struct Box {
        std::string text;
        unsigned style;
        unsigned helpId;
    };

    // SetProjectHost returns the host that was installed before, and the destructor puts it back.
    // Nested hosts must therefore end in the reverse order of their creation.
    CScriptedProjectHost() { m_previous = SetProjectHost(this); }
    ~CScriptedProjectHost() override { SetProjectHost(m_previous); }

    // Answers in order; without one, a box gives its first button and a dialog is cancelled.
    void AnswerBox(int answer) { m_boxAnswers.push_back(answer); }
    // Queue an empty optional to cancel one dialog while later ones still get a name.
    void AnswerFile(std::optional<std::string> path) { m_fileAnswers.push_back(std::move(path)); }

    int MessageBox(const std::string& text, unsigned style, unsigned helpId) override
    {
        // Recorded before an answer is chosen, so unscripted questions are listed too.
        m_boxes.push_back({text, style, helpId});
        if (!m_boxAnswers.empty()) {
            const int answer = m_boxAnswers.front();
            m_boxAnswers.pop_front();
            return answer;
        }
        // The low four bits of the style hold the button set, and the mask removes the icon. An
        // unanswered save question therefore means Yes and starts a save, so a test that wants no
        // save must queue No or Cancel.
        return (style & 0xF) == PROJECT_MB_YESNOCANCEL ? PROJECT_IDYES : PROJECT_IDOK;
    }
    std::optional<std::string> PromptFileName(const CProjectFileDialog& dialog) override
    {
        m_dialogs.push_back(dialog);
        if (m_fileAnswers.empty())
            return std::nullopt;
        std::optional<std::string> answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        return answer;
    }
    // Counts nesting, so a balanced run ends at zero and a missing EndWaitCursor leaves a positive
    // number.
    void BeginWaitCursor() override { ++m_waitDepth; }
    void EndWaitCursor() override { --m_waitDepth; }
    void ShowMainWindowForDde() override { ++m_ddeShows; }
    CProjectManager* GetProjectManager() override { return m_manager; }

    // Not owned. It stays null until the test sets it, and GetProjectManager returns null until
    // then.
    CProjectManager* m_manager = nullptr;
    std::vector<Box> m_boxes;
    std::vector<CProjectFileDialog> m_dialogs;
    int m_waitDepth = 0;
    int m_ddeShows = 0;

  private:
    CProjectHost* m_previous = nullptr;
    std::deque<int> m_boxAnswers;
    std::deque<std::optional<std::string>> m_fileAnswers;
};

// A project tree that remembers what it was told.
class CFakeProjectView : public CProjectViewBase
{
  public:
    // The sender is ignored, and hints are kept in order of arrival, repeated ones included.
    void OnUpdate(CProjectViewBase*, int hint) override { m_hints.push_back(hint); }
    void OnProjectClosing() override { ++m_closings; }
    void RebuildTree() override { ++m_rebuilds; }

    std::vector<int> m_hints;
    int m_closings = 0;
    int m_rebuilds = 0;
};

// A document window of the session: it stands for its document's file and fails to come back
// when that file is gone.
class CFakeFrame : public CSessionFrame
{
  public:
    explicit CFakeFrame(std::string document = {}, int rows = 1)
        : m_document(std::move(document)), m_rows(rows)
    {
    }
    // Storing always succeeds. Loading overwrites the members first and then reports whether the
    // document can come back, so a frame that failed to load should be thrown away.
    bool SerializeSession(CIniFile& ini, const std::string& section, bool store) override
    {
        if (store) {
            ini.SetInt(section, "Rows", m_rows, true);
            ini.SetString(section, "Document", m_document, true);
            // Goes to a second section named after the first, so "X" also yields "X_View0,0".
            // Loading does not read it back.
            ini.SetInt(section + "_View0,0", "Cursor.row", 0, true);
            return true;
        }
        m_document = ini.GetString(section, "Document", "");
        m_rows = ini.GetInt(section, "Rows", 1);
        // A missing Document key reads as an empty name and fails just like a file that is gone.
        return !m_document.empty() && access(m_document.c_str(), F_OK) == 0;
    }

    std::string m_document;
    int m_rows;
};

// Installs itself as the workspace while it lives.
class CFakeWorkspace : public CProjectWorkspace
{
  public:
    CFakeWorkspace() { m_previous = SetProjectWorkspace(this); }
    ~CFakeWorkspace() override { SetProjectWorkspace(m_previous); }

    bool HasNavigatorTabs() const override { return m_hasTabs; }
    int GetActiveNavigatorTab() const override { return m_activeTab; }
    void SetActiveNavigatorTab(int tab) override { m_activeTab = tab; }
    CProjectViewBase* CreateProjectView(COstrakineProject&, int activeTab) override
    {
        // A refusal comes before anything is changed, so the active tab and an existing view stay
        // as they were.
        if (m_refuseView)
            return nullptr;
        m_activeTab = activeTab;
        // Kept apart from m_activeTab, which later calls may change, so a test can still see which
        // tab the view was created with.
        m_tabAtCreation = activeTab;
        // The workspace owns the view and hands out a plain pointer. Creating another view
        // destroys the one before it.
        m_view = std::make_unique<CFakeProjectView>();
        return m_view.get();
    }
    void DestroyProjectView(CProjectViewBase* view) override
    {
        // Another live view's pointer is neither destroyed nor counted.
        if (view == m_view.get()) {
            m_view.reset();
            ++m_destroyedViews;
        }
    }
    std::vector<CSessionFrame*> GetSessionFrames() override
    {
        // The frames stay owned by m_frames, so these pointers end with CloseAllDocuments.
        std::vector<CSessionFrame*> frames;
        for (auto& frame : m_frames)
            frames.push_back(frame.get());
        return frames;
    }
    FrameRestore RestoreSessionFrame(CIniFile& ini, const std::string& section) override
    {
        // Noted before the outcome is known, so stopped and failed sections appear in the list
        // too.
        m_restoreSections.push_back(section);
        // Checked before the file is looked at, so a stopped document gives Stopped even when its
        // file is missing.
        if (m_stoppedDocuments.count(ini.GetString(section, "Document", "")) != 0)
            return FrameRestore::Stopped;
        auto frame = std::make_unique<CFakeFrame>();
        // The new frame is destroyed on this return, so m_frames gains only frames that were
        // restored.
        if (!frame->SerializeSession(ini, section, false))
            return FrameRestore::Failed;
        m_frames.push_back(std::move(frame));
        return FrameRestore::Restored;
    }
    bool SaveAllModifiedDocuments() override
    {
        ++m_documentQuestions;
        return m_documentsAnswer;
    }
    void CloseAllDocuments() override
    {
        ++m_documentCloses;
        m_frames.clear();
    }
    bool IsMainWindowAlive() const override { return true; }
    bool IsAppClosing() const override { return m_closing; }
    bool RunNewProjectDialog(COstrakineProject& project) override
    {
        ++m_wizardRuns;
        // Without a wizard function the dialog counts as cancelled. The run is counted either way.
        return m_wizard && m_wizard(project);
    }
    // Paths are appended as they come, so adding one twice shows up as two entries.
    void AddToRecentProjects(const std::string& path) override { m_recent.push_back(path); }

    bool m_hasTabs = true;
    int m_activeTab = 0;
    // Stays -1 until a view has been created, which no test can mistake for tab 0.
    int m_tabAtCreation = -1;
    bool m_refuseView = false;
    std::unique_ptr<CFakeProjectView> m_view;
    int m_destroyedViews = 0;
    std::vector<std::unique_ptr<CFakeFrame>> m_frames;
    std::vector<std::string> m_restoreSections;
    // Documents whose load the user stops while the session restores them.
    std::set<std::string> m_stoppedDocuments;
    int m_documentQuestions = 0;
    // The answer given to SaveAllModifiedDocuments. Set it to false to play a user who refuses.
    bool m_documentsAnswer = true;
    int m_documentCloses = 0;
    bool m_closing = false;
    int m_wizardRuns = 0;
    std::function<bool(COstrakineProject&)> m_wizard;
    std::vector<std::string> m_recent;

  private:
    CProjectWorkspace* m_previous = nullptr;
};
