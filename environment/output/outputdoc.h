// The output document: the one owner of the build thread and the find-in-files engine, the
// build, configuration and search commands, the build messages and search hits, and the jumps
// from a line of the output bar to its file and line.
#pragma once

#include "cmdtarget.h"
#include "filegrep.h"
#include "filegrephandler.h"
#include "outputbuilder.h"
#include "outputinforeceiver.h"

#include <QObject>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CBuildView;
class CGrepView;
class COutputView;

class COutputDoc : public QObject,
                   public CCmdTarget,
                   public CFileGrepHandler,
                   public COutputInfoReceiver
{
    Q_OBJECT
  public:
    // One hit of a search: the file as the search collected it, its line (from 1) and the index
    // of the hit's line in its Find view.
    struct tagGrepHit {
        std::string file;
        int line = 0;
        int item = -1;
    };

    explicit COutputDoc(QObject* parent = nullptr);
    // Ends the workers first (EndWorkers).
    ~COutputDoc() override;

    void SetViews(CBuildView* build, CGrepView* find1, CGrepView* find2);
    CBuildView* GetBuildView() const { return m_build; }
    // Pane 0 is Find 1, pane 1 Find 2; nullptr for any other.
    CGrepView* GetGrepView(int pane) const;

    // The user chose the line at index of the active view (a double click).
    virtual void GotoListItem(int index);
    // The view that was shown last; the list commands step through its lines.
    void SetActivePane(COutputView* view);
    COutputView* GetActivePane() const { return m_activePane; }
    int GetActiveFindPane() const { return m_activeFindPane; }

    // Tells every view but sender about a line (COutputView::Update).
    void UpdateAllViews(COutputView* sender, int hint, int index);

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // Stops a running build, asks a running search to end, and waits for both while the views
    // keep taking the lines that the workers hand them. Before the views go.
    void EndWorkers();

    // The build may start: a project is open, a configuration is active, no build runs.
    bool IsBuildAllowed() const;
    // Why Build, Rebuild All and Clean are disabled now; empty when they are enabled.
    std::string BuildDisabledReason() const;
    bool IsBuildRunning() const { return m_builder.IsRunning(); }
    // No search runs.
    bool IsSearchAllowed() const;

    // The folder that holds the open project's file; empty without a project.
    std::string GetBaseDirectory() const;
    // A relative name is taken from the base folder; an absolute one stays. No change of the
    // process's current folder: other threads may resolve names at the same moment.
    std::string ResolvePath(const std::string& name) const;

    // Copies of the lists, for the views' owners and tests.
    std::vector<COutputInfo> GetOutputInfos() const;
    std::vector<tagGrepHit> GetGrepHits(int pane) const;
    int GetCurrentOutputInfo() const { return m_currentInfo; }
    int GetCurrentGrepHit(int pane) const;

    // The search behind Find in Files once the dialog has given its values: the pane (0 or 1)
    // and the engine's flag word. False when the engine refused ("Failed" in the pane).
    bool StartSearch(int pane, const std::string& text, const std::string& fileTypes,
                     const std::string& directory, unsigned flags);

    // COutputInfoReceiver, on the build's pipe reader thread and the user-interface thread.
    void AddOutputInfo(const COutputInfo& info) override;
    void ClearOutputInfos() override;

    // CFileGrepHandler, on the search thread.
    void OnHit(CFileGrep* grep, const std::string& path, int lineNumber,
               const std::string& text) override;
    void OnFileUnreadable(CFileGrep* grep, const std::string& path) override;
    void OnFinished(CFileGrep* grep, int hitCount) override;

    // On the user-interface thread: the view keeps only its lines from firstKept on; the
    // messages or hits of the lines before it are forgotten, so F4 never steps to a line that is
    // gone.
    void OnLinesDropped(COutputView* view, int firstKept);

    // Opens the file of message or hit index at its line.
    void GotoOutputInfo(int index);
    void GotoGrepHit(int index);
    void OnNextMessage();
    void OnPreviousMessage();

  signals:
    // A line of a view was chosen: the file and line it stands for are to be opened.
    void ListItemChosen(COutputView* view, int index);
    // A search has reported its end (sent from the search thread).
    void SearchFinished(int hitCount);

  private:
    void StartBuildMode(int mode);
    void OnBuild();
    void OnRebuildAll();
    void OnClean();
    void OnUpdateBuild(CCmdUI* ui);
    void OnStopBuild();
    void OnUpdateStopBuild(CCmdUI* ui);
    void OnSetActiveConfiguration();
    void OnActiveConfiguration();
    void OnFindInFiles();
    void OnUpdateFindInFiles(CCmdUI* ui);
    void OnUpdateMessageList(CCmdUI* ui);
    void OnNextItemList();
    void OnPreviousItemList();
    void OnUpdateAlways(CCmdUI* ui);
    // The next or previous hit of the active find pane.
    void StepHit(bool forward);
    // The view of find pane 0 or 1, or nullptr.
    COutputView* FindView(int pane) const;

    // Guards the message list and the hit lists. Held only to read, copy or change a list:
    // never while a line is handed to a view or a document is opened.
    mutable std::mutex m_listLock;
    std::vector<COutputInfo> m_infos;
    int m_currentInfo = -1;

    CBuildView* m_build = nullptr;
    CGrepView* m_find[2] = {nullptr, nullptr};

    CFileGrep m_grep;
    std::atomic<bool> m_searchAllowed{true};
    // The pane the running or last search writes into, and the Find pane last shown or searched.
    int m_searchPane = 0;
    int m_activeFindPane = 0;
    std::vector<tagGrepHit> m_hits[2];
    int m_currentHit[2] = {0, 0};

    COutputView* m_activePane = nullptr;
    COutputBuilder m_builder;
};
