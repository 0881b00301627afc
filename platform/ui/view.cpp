// The view: its document, its frame and the update notifications.
#include "view.h"

#include "document.h"
#include "mdichildwnd.h"

#include <QWidget>

CView::~CView()
{
    // Runs before the widget part is destroyed (CView is the later base); GetWidget must not be
    // called here.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

CMDIChildWnd* CView::GetParentFrame()
{
    for (QWidget* w = GetWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w))
            return frame;
    return nullptr;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView* sender, intptr_t hint, void* hintObject)
{
    (void)sender;
    (void)hint;
    (void)hintObject;
    if (QWidget* w = GetWidget())
        w->update();
}

void CView::OnActivateView(bool activate, CView* activateView, CView* deactiveView)
{
    (void)activate;
    (void)activateView;
    (void)deactiveView;
}

bool CView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(id, code, ui);
}
