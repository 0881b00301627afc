// CView: what the document/view machinery needs of a view. Not a QObject: a concrete view
// combines it with its Qt widget class (class CTextView : public QAbstractScrollArea, public
// CView) and returns that widget from GetWidget.
//
// Contract:
// - GetDocument is the document that listed the view with CDocument::AddView (nullptr before
//   and after). A view leaves its document when it is destroyed.
// - OnInitialUpdate runs once when its frame is first shown (the base calls OnUpdate);
//   OnUpdate(sender, hint, object) after CDocument::UpdateAllViews (the base repaints);
//   OnActivateView when its frame makes it the active view or another view takes its place.
// - Commands: the view's own table first (a subclass answers it and then calls
//   CView::OnCmdMsg), then its document, which asks its template.
#pragma once

#include "cmdtarget.h"

#include <cstdint>

class CDocument;
class CMDIChildWnd;
class QWidget;

class CView : public CCmdTarget
{
  public:
    CView() = default;
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* GetDocument() const { return m_pDocument; }
    // The widget that is this view (the concrete class itself).
    virtual QWidget* GetWidget() = 0;
    // The child frame that holds the view's widget, or nullptr.
    CMDIChildWnd* GetParentFrame();

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, intptr_t hint, void* hintObject);
    virtual void OnActivateView(bool activate, CView* activateView, CView* deactiveView);

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

  private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
