// CMDIFrameWnd: the base of a main window with document windows: a QMainWindow whose central
// widget is an MDI area (tabbed or windowed) and which owns the command manager.
//
// Contract:
// - GetCommandManager: the one action per command id, menus, tool bars, status panes and
//   update-UI (commandmanager.h); its route is this frame unless the program sets another.
// - The frame tracks the document windows: MDIGetActive (the active child frame), GetActiveView
//   (its active view, following the keyboard focus), GetChildFrames (most recently activated
//   first). activeFrameChanged and activeViewChanged tell when they change.
// - Between BeginDeferredActivation and EndDeferredActivation (nested pairs count as one) a
//   window that ActivateFrame shows is neither activated nor given the focus: the activations
//   asked for are carried out as one at the end. The windows asked for take the front of the
//   order of use and the top of the stack in the order they asked (as if each had been
//   activated in turn), and the last one becomes the active window with the focus in its
//   active view. A batch of restored windows thus costs one activation (menus, titles, window
//   list), not one per window.
// - SetMDITabs switches between document tabs and overlapping windows; SetMDITabStyle says
//   whether the tabs show their windows' icons and whether they sit below the documents.
// - Qt's own window-switching and closing keys of the MDI area (Ctrl+Tab, Ctrl+Shift+Tab,
//   Ctrl+F4, Ctrl+W) are removed: the program's own switching owns them.
// - Commands (OnCmdMsg): the active child frame's route (view, document, template, child frame,
//   application), then the frame's own table (OnFrameCmdMsg), then the application object.
//   A program that routes to bars first overrides OnCmdMsg and calls this one after them.
//   Last, the lock-key panes (59137 Caps, 59138 Num, 59139 Scroll Lock) show while their key's
//   light is on (keyboardindicators.h), and stay blank where the display tells nothing.
// - The window menu (SetWindowMenu) lists the document windows when it opens, after its own
//   entries: a separator, "&1 title" to "&9 title" in the order the windows were opened, the
//   active one checked (choosing one activates it); then the windows dialog's command
//   (EnableWindowsDialog), always or only when more than nine windows are open.
// - Closing the window (OnClose): the application's save questions for every document; Cancel
//   keeps the window open, otherwise every document is closed and the window closes.
#pragma once

#include "cmdtarget.h"

#include <QMainWindow>
#include <QPointer>
#include <string>
#include <vector>

class QAction;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class CCommandManager;
class CMDIChildWnd;
class CView;
class CDocument;

class CMDIFrameWnd : public QMainWindow, public CCmdTarget
{
    Q_OBJECT

  public:
    explicit CMDIFrameWnd(QWidget* parent = nullptr);
    ~CMDIFrameWnd() override;

    QMdiArea* GetMDIClient() const { return m_pMDIArea; }
    // The size of the document area inside the MDI area's frame, also before the window first
    // shows (its layout is carried out for it then).
    QSize GetDocumentAreaSize() const;
    CCommandManager* GetCommandManager() const { return m_pCommands; }

    void SetMDITabs(bool tabs);
    bool IsMDITabs() const;
    void SetMDITabStyle(bool icons, bool atBottom);

    CMDIChildWnd* MDIGetActive() const;
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    std::vector<CMDIChildWnd*> GetChildFrames() const { return m_activationOrder; }

    void SetWindowMenu(QMenu* menu);
    void EnableWindowsDialog(UINT id, const std::string& text, bool showAlways);

    void MDIActivate(CMDIChildWnd* frame);
    void BeginDeferredActivation();
    void EndDeferredActivation();
    bool IsActivationDeferred() const { return m_nDeferredActivation > 0; }
    // Called by CMDIChildWnd::ActivateFrame while activation is deferred.
    void DeferActivation(CMDIChildWnd* frame);
    void MDINext();
    void MDIPrev();

    // A child frame joins the MDI area (called by CMDIChildWnd::LoadFrame).
    void AddChildFrame(CMDIChildWnd* frame);
    // The frame is leaving (destroyed or DestroyFrame).
    void RemoveChildFrame(CMDIChildWnd* frame);

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // The application's save questions, then every document closed; false when the user
    // cancelled. closeEvent calls it.
    virtual bool OnClose();

  signals:
    void activeFrameChanged(CMDIChildWnd* frame);
    void activeViewChanged(CView* view);

  protected:
    virtual bool OnFrameCmdMsg(UINT id, int code, CCmdUI* ui);
    bool OnKeyIndicator(UINT id, int code, CCmdUI* ui);
    void closeEvent(QCloseEvent* event) override;

  private:
    // The list of windows and the windows dialog's entry, made again each time the menu opens.
    void FillWindowMenu();

    bool m_tabIcons = true;
    bool m_tabsAtBottom = false;
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnFocusChanged(QWidget* old, QWidget* now);

    QMdiArea* m_pMDIArea = nullptr;
    CCommandManager* m_pCommands = nullptr;
    std::vector<CMDIChildWnd*> m_activationOrder;
    CMDIChildWnd* m_pActiveFrame = nullptr;
    CView* m_pLastActiveView = nullptr;
    QPointer<QMenu> m_pWindowMenu;
    std::vector<QPointer<QAction>> m_windowMenuEntries;
    UINT m_nWindowsDialogId = 0;
    std::string m_strWindowsDialogText;
    bool m_bWindowsDialogAlways = false;
    int m_nDeferredActivation = 0;
    std::vector<QPointer<CMDIChildWnd>> m_deferredActivations;
};

// The application's main window when it is a CMDIFrameWnd, else nullptr.
CMDIFrameWnd* AfxGetMainFrame();
