// The navigator bar with its Explorer and Project tabs.
#include "workspacebar.h"

#include "controlid.h"
#include "explorerview.h"
#include "loadresstring.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

namespace
{

// Captions of the bar and its tabs.
constexpr unsigned IDS_NAVIGATOR_BAR = 147;
constexpr unsigned IDS_EXPLORER_TAB = 145;
constexpr unsigned IDS_PROJECT_TAB = 146;

QIcon TabIcon(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == CWorkspaceBar::IMAGE_EXPLORER) {
        // A computer: screen and foot.
        painter.setPen(QColor(40, 40, 40));
        painter.setBrush(QColor(90, 150, 220));
        painter.drawRect(QRectF(1.5, 1.5, 13, 9));
        painter.setBrush(QColor(150, 150, 150));
        painter.drawRect(QRectF(4.5, 12.5, 7, 2));
    } else {
        // The project symbol: a folder with a document.
        painter.setPen(QColor(120, 90, 20));
        painter.setBrush(QColor(240, 200, 90));
        painter.drawRect(QRectF(0.5, 4.5, 15, 10));
        painter.setPen(QColor(60, 60, 60));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(6.5, 1.5, 7, 9));
    }
    return QIcon(pixmap);
}

} // namespace

CWorkspaceBar::CWorkspaceBar(QWidget* parent)
    : QDockWidget(QString::fromStdString(LoadResString(IDS_NAVIGATOR_BAR)), parent)
{
    SetControlId(this, CONTROL_ID);
    m_tabs = new QTabWidget(this);
    SetControlId(m_tabs, TAB_WINDOW_ID);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);
    m_explorer = new CExplorerView(m_tabs);
    m_explorer->SetFilters("*.*");
    // Filled once the window is up: the first icon asked of the icon theme has the theme's index
    // read, which costs the window tens of milliseconds before it could show.
    m_explorer->SetFlags(0, SHELLTREE_FILES | SHELLTREE_REREAD, CShellTree::Refill::Later);
    AddTab(m_explorer, LoadResString(IDS_EXPLORER_TAB), IMAGE_EXPLORER);
    // Escape is looked at application-wide: it must reach the bar from whatever window inside
    // it has the focus, before that window's own handling.
    qApp->installEventFilter(this);
}

CWorkspaceBar::~CWorkspaceBar()
{
    qApp->removeEventFilter(this);
}

int CWorkspaceBar::AddTab(QWidget* page, const std::string& text, int image)
{
    return m_tabs->addTab(page, TabIcon(image), QString::fromStdString(text));
}

void CWorkspaceBar::RemoveTab(QWidget* page)
{
    const int index = m_tabs->indexOf(page);
    if (index >= 0)
        m_tabs->removeTab(index);
}

void CWorkspaceBar::AddProjectTab(QWidget* tree, bool activate)
{
    if (m_tabs->indexOf(tree) < 0)
        m_tabs->insertTab(ProjectTab, tree, TabIcon(IMAGE_PROJECT),
                          QString::fromStdString(LoadResString(IDS_PROJECT_TAB)));
    if (activate)
        m_tabs->setCurrentWidget(tree);
}

void CWorkspaceBar::RemoveProjectTab(QWidget* tree)
{
    RemoveTab(tree);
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
