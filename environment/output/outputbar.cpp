// The output bar.
#include "outputbar.h"

#include "buildview.h"
#include "controlid.h"
#include "grepview.h"
#include "loadresstring.h"
#include "outputdoc.h"

#include <QTabWidget>

namespace
{

// Captions of the bar and its tabs.
constexpr unsigned IDS_OUTPUT_BAR = 152;
constexpr unsigned IDS_BUILD_TAB = 149;
constexpr unsigned IDS_FIND1_TAB = 150;
constexpr unsigned IDS_FIND2_TAB = 151;

} // namespace

// The constructor makes the whole bar: the tab window first, since the views are created as its
// children, then the document and the three views through CreateViews.
COutputBar::COutputBar(QWidget* parent)
    : QDockWidget(QString::fromStdString(LoadResString(IDS_OUTPUT_BAR)), parent),
      m_tabs(new QTabWidget(this))
{
    SetControlId(this, CONTROL_ID);
    SetControlId(m_tabs, TAB_WINDOW_ID);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);
    CreateViews();
}

COutputBar::~COutputBar()
{
    DestroyViews();
}

void COutputBar::CreateViews()
{
    if (!m_document)
        m_document = std::make_unique<COutputDoc>();
    // The three views are made and deleted together, so m_build stands for all of them. A second
    // call keeps the views and their tabs as they are.
    if (m_build)
        return;
    m_build = new CBuildView(m_tabs);
    m_find1 = new CGrepView(m_tabs);
    m_find2 = new CGrepView(m_tabs);
    m_document->SetViews(m_build, m_find1, m_find2);
    for (COutputView* view :
         {static_cast<COutputView*>(m_build), static_cast<COutputView*>(m_find1),
          static_cast<COutputView*>(m_find2)})
        view->SetDocument(m_document.get());
    // The order of these calls fixes the tab numbers that GetView and SetActiveTab use. Find pane
    // n is on tab n + 1.
    m_tabs->addTab(m_build, QString::fromStdString(LoadResString(IDS_BUILD_TAB)));
    m_tabs->addTab(m_find1, QString::fromStdString(LoadResString(IDS_FIND1_TAB)));
    m_tabs->addTab(m_find2, QString::fromStdString(LoadResString(IDS_FIND2_TAB)));
    // Until this is set a Find view's pane is -1 and its Update ignores each hint. Afterwards pane
    // 0 answers hint 3 and pane 1 hint 4.
    m_find1->m_pane = 0;
    m_find2->m_pane = 1;
}

void COutputBar::DestroyViews()
{
    // No worker may reach a view once it is gone.
    if (m_document)
        m_document->EndWorkers();
    if (m_build) {
        // removeTab takes a page out without deleting it, so the views still need the deletes
        // below. The remaining tabs move down after each removal, hence index 0 each time.
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        delete m_build;
        delete m_find1;
        delete m_find2;
        // With the pointers null again, CreateViews can build a new set, and a second
        // DestroyViews, such as the destructor's, deletes nothing twice.
        m_build = nullptr;
        m_find1 = nullptr;
        m_find2 = nullptr;
    }
    // The document goes after the views, which were given a plain pointer to it. Its destructor
    // calls EndWorkers again, finds both workers idle and so leaves the deleted views alone.
    m_document.reset();
}

CGrepView* COutputBar::GetGrepView(int pane) const
{
    return pane == 0 ? m_find1 : pane == 1 ? m_find2 : nullptr;
}

COutputView* COutputBar::GetView(int tab) const
{
    switch (tab) {
    case 0:
        return m_build;
    case 1:
        return m_find1;
    case 2:
        return m_find2;
    default:
        return nullptr;
    }
}

bool COutputBar::SetActiveTab(int tab)
{
    COutputView* view = GetView(tab);
    if (!view)
        return false;
    m_tabs->setCurrentWidget(view);
    return true;
}

void COutputBar::ApplyFont()
{
    for (int tab = 0; tab < 3; ++tab)
        if (COutputView* view = GetView(tab))
            view->ApplyFont();
}
