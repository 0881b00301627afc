// The navigator bar with its Explorer and Project tabs.
#include "workspacebar.h"

#include "explorerview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

CWorkspaceBar::CWorkspaceBar(QWidget* parent) : QWidget(parent)
{
    setWindowTitle("Navigator");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);
    m_explorer = new CExplorerView(m_tabs);
    m_explorer->SetFilters("*.*");
    m_explorer->SetFlags(0, SHELLTREE_FILES | SHELLTREE_REREAD);
    m_tabs->addTab(m_explorer, style()->standardIcon(QStyle::SP_ComputerIcon), "Explorer");
    qApp->installEventFilter(this);
}

CWorkspaceBar::~CWorkspaceBar()
{
    qApp->removeEventFilter(this);
}

void CWorkspaceBar::AddProjectTab(QWidget* tree, bool activate)
{
    if (m_tabs->indexOf(tree) < 0)
        m_tabs->insertTab(ProjectTab, tree, style()->standardIcon(QStyle::SP_DirHomeIcon),
                          "Project");
    if (activate)
        m_tabs->setCurrentWidget(tree);
}

void CWorkspaceBar::RemoveProjectTab(QWidget* tree)
{
    const int index = m_tabs->indexOf(tree);
    if (index >= 0)
        m_tabs->removeTab(index);
}

void CWorkspaceBar::SetTabFlatBorders(bool flat)
{
    if (m_tabs->documentMode() == flat)
        return;
    m_tabs->setDocumentMode(flat);
    ++m_repaints;
    m_tabs->update();
}

bool CWorkspaceBar::GetTabFlatBorders() const
{
    return m_tabs->documentMode();
}

bool CWorkspaceBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    // An open pop-up menu takes the key itself.
    if (QApplication::activePopupWidget())
        return false;
    // Escape that ends a label edit in a tree belongs to the edit.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            if (view->isPersistentEditorOpen(view->currentIndex()) || w != widget)
                return false;
    if (QWidget* main = window(); main && main != this)
        main->setFocus(Qt::ShortcutFocusReason);
    else
        clearFocus();
    event->accept();
    return true;
}
