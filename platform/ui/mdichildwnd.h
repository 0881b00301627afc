// CMDIChildWnd: the base of document windows: a sub-window of the main frame's MDI area that
// holds a splitter of views (one above the other) of one document.
//
// Contract:
// - LoadFrame(context, mainFrame) builds the client (OnCreateClient: by default one view made
//   by the context's view factory) and joins the main frame's MDI area; false when no view could
//   be made. Further views: CreateView (another pane of the splitter, same document).
// - GetActiveView is the view that last had the focus in the frame (the first view until
//   then); SetActiveView tells the views through OnActivateView.
// - Commands (OnCmdMsg): the active view (which asks its document and template), then the
//   frame's own table (OnFrameCmdMsg, for subclasses), then the application object.
// - Closing by the user asks the document (CDocument::CanCloseFrame, so the last frame of a
//   changed document asks whether to save); Cancel keeps the window. A frame that closes is
//   deleted later; its views leave their document first.
// - The title is the document's title, with ":n" when the document has several frames.
// - Qt's own closing keys (Ctrl+F4, Ctrl+W) are taken off the sub-window: the program owns them.
// - A window that is shown without a placement of its own (SetWindowPlacement) opens where
//   multi-document windows open by default: most of the document area, cascaded from the
//   previous window (CascadedWindowRect).
#pragma once

#include "cmdtarget.h"

#include <QMdiSubWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <vector>

class QSplitter;
class CDocument;
class CView;
class CMDIFrameWnd;
struct CCreateContext;

// Show commands of the windowed programs.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

// A window's placement as session files store it.
struct CWindowPlacement {
    unsigned flags = 0;
    int showCmd = SW_SHOWNORMAL;
    QPoint minPosition;
    QPoint maxPosition;
    QRect normalPosition;
};

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget
{
    Q_OBJECT

  public:
    explicit CMDIChildWnd(QWidget* parent = nullptr);
    ~CMDIChildWnd() override;

    virtual bool LoadFrame(CCreateContext& context, CMDIFrameWnd* mainFrame);
    // Makes a view from the context in the splitter and adds it to the context's document.
    CView* CreateView(CCreateContext& context);

    QSplitter* GetSplitter() const { return m_pSplitter; }
    // The views of the splitter, top to bottom.
    std::vector<CView*> GetViews() const;
    CView* GetActiveView() const;
    void SetActiveView(CView* view, bool notify = true);
    CDocument* GetActiveDocument() const;
    // The main frame the window joined; nullptr once that frame is being destroyed or gone.
    CMDIFrameWnd* GetMDIFrame() const;

    // Shows the frame with the show command (-1: as it is) and makes it the active one.
    virtual void ActivateFrame(int showCmd = -1);
    // Every view gets OnInitialUpdate once; then, when visible, ActivateFrame.
    virtual void InitialUpdateFrame(CDocument* document, bool makeVisible);
    virtual void OnUpdateFrameTitle();

    // Views leave their document, the window leaves the MDI area and is deleted later.
    void DestroyFrame();
    bool IsDestroying() const { return m_bDestroying; }

    CWindowPlacement GetWindowPlacement() const;
    void SetWindowPlacement(const CWindowPlacement& placement);

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // Number of this frame among its document's frames (0 when it is the only one).
    int m_nWindow = 0;

  protected:
    virtual bool OnCreateClient(CCreateContext& context);
    // The frame's own handler table; the base answers nothing.
    virtual bool OnFrameCmdMsg(UINT id, int code, CCmdUI* ui);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void RememberNormalGeometry();
    // The default place of a window that has none of its own yet.
    void PlaceNewWindow();

    QSplitter* m_pSplitter = nullptr;
    // Guarded: a window deleted later (after DestroyFrame) may outlive its main frame; the frame
    // also clears it while it is destroyed, before its own members go.
    QPointer<CMDIFrameWnd> m_pMDIFrame;
    friend class CMDIFrameWnd;
    CView* m_pActiveView = nullptr;
    bool m_bDestroying = false;
    QRect m_normalGeometry;
    // How the window came by its place: none yet, the default one, or its own.
    enum class Placed { No, ByDefault, Own };
    Placed m_placed = Placed::No;
    // The default place was taken while the document area was not shown: it is taken again
    // when the window first shows, unless the window was moved in between.
    QRect m_placedHidden;
};
