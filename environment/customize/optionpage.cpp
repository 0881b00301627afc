// The common part of the Options dialog's pages.
#include "optionpage.h"

#include "controlid.h"

// Loads a page's controls at its first show: showEvent calls Create, which m_created limits to one
// run, values before OnInitDialog.
COptionPage::COptionPage(int dialogId, const std::string& caption) : m_caption(caption)
{
    SetControlId(this, dialogId);
}

void COptionPage::Create()
{
    if (m_created)
        return;
    m_created = true;
    DoDataExchange(false);
    OnInitDialog();
}

void COptionPage::showEvent(QShowEvent* event)
{
    Create();
    QWidget::showEvent(event);
}
