// CChildFrame: the document window of a source file: at most two panes, one above the other, each
// a view of the same document, and the window's layout in the project's session file.
#pragma once

#include "doctemplate.h"
#include "mdichildwnd.h"
#include "sessionframe.h"
#include "windowgeometry.h"

#include <QRect>
#include <string>

class CChildFrame : public CMDIChildWnd, public CSessionFrame
{

  public:
    // The splitter holds at most this many rows and one column; no pane is smaller than
    // MIN_PANE pixels either way.
    static constexpr int MAX_ROWS = 2;
    static constexpr int MAX_COLUMNS = 1;
    static constexpr int MIN_PANE = 10;

    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    // With the option "OpenDocWndMaximized" on, a frame shown without a show command of its own
    // comes up maximized.
    void ActivateFrame(int showCmd = -1) override;
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;

    // Writes the frame's sections (store), or builds this frame from them: false when the
    // section names no document, the document cannot be opened or the window not made.
    bool SerializeSession(CIniFile& ini, const std::string& section, bool store) override;

    int GetRowCount() const;
    // Splits the window into two panes; the upper one keeps upperHeight pixels (below 1: half
    // the window). The new pane shows the document from the same line. False when the window
    // is split already or has no room for two panes.
    bool SplitRow(int upperHeight = -1);
    // Removes the pane of row (its view goes with it); false when it is the only pane.
    bool DeleteRow(int row);

  protected:
    bool OnCreateClient(CCreateContext& context) override;
    bool OnFrameCmdMsg(UINT id, int code, CCmdUI* ui) override;

  private:
    void OnWindowSplit();
    void OnUpdateWindowSplit(CCmdUI* ui);
    void OnWindowNew();
    // F6 and Shift+F6: the focus goes to the next (previous) pane of a split window.
    void OnNextPane(UINT id);
    void OnUpdateNextPane(CCmdUI* ui);
    // A pane dragged shut by the divider leaves the window.
    void OnSplitterMoved();
    // Every pane gets a split box above its scroll bar; it shows while the pane is alone.
    void AddSplitBox(CView* pane);
    void UpdateSplitBoxes();
    // A stored normal rectangle moved (and if need be shrunk) into the main window's document
    // area, so that a session of a larger screen brings no window back out of reach; null when
    // the rectangle is empty or the area is not known.
    QRect FitIntoMDIArea(const CStoredRect& rect) const;

    CCreateContext m_context;
    bool m_bInitialUpdateDone = false;
    // While the session restores the stored show state, the maximize option stays out.
    bool m_bRestoring = false;
    // The session's normal rectangle and where the fit into the document area put it: while the
    // window stays there, the session keeps the rectangle it had (the area may be larger next
    // time).
    QRect m_sessionNormal;
    QRect m_fittedNormal;
};
