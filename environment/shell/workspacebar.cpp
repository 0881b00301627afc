// The navigator bar.
#include "workspacebar.h"

#include "controlid.h"
#include "loadresstring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

namespace {

// Draws a 16 by 16 icon in code. An image number other than IMAGE_EXPLORER gets the project
// symbol.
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
        // The half-pixel offsets centre the one-pixel pen on whole pixels, so antialiasing does
        // not blur the edges: from 1.5 with width 13, the outlines fall on columns 1 and 14.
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
    : QDockWidget(QString::fromStdString(LoadResString(147)), parent), m_tabs(new QTabWidget(this))
{
    SetControlId(this, CONTROL_ID);
    SetControlId(m_tabs, TAB_WINDOW_ID);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);
    // The bar filters its own events as well as those of its pages, so Escape works when the bar
    // itself has the focus.
    installEventFilter(this);
}

int CWorkspaceBar::AddTab(QWidget* page, const std::string& text, int image)
{
    // A key that a widget inside the page does not accept travels up to the page, where the filter
    // sees it. A widget that uses Escape itself keeps it.
    page->installEventFilter(this);
    return m_tabs->addTab(page, TabIcon(image), QString::fromStdString(text));
}

// Takes the page off the tab window without deleting it; a page that has no tab is ignored.
void CWorkspaceBar::RemoveTab(QWidget* page)
{
    const int index = m_tabs->indexOf(page);
    if (index >= 0)
        m_tabs->removeTab(index);
}

// The tab window's document mode is the only place where this setting is kept; GetTabFlatBorders
// reads it back from there.
void CWorkspaceBar::SetTabFlatBorders(bool flat)
{
    if (m_tabs->documentMode() == flat)
        return;
    m_tabs->setDocumentMode(flat);
    m_tabs->update();
}

bool CWorkspaceBar::GetTabFlatBorders() const
{
    return m_tabs->documentMode();
}

bool CWorkspaceBar::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the bar hands the keyboard back to the main window, unless a pop-up menu is
    // open (the key closes the menu then).
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // A floating bar is a window of its own, so the main window is then its parent; when
        // docked, window() already gives the main window. With neither, the key goes on to the
        // base class.
        if (QWidget* main = window() == this ? parentWidget() : window()) {
            main->setFocus(Qt::OtherFocusReason);
            // The key is used up here, so no other widget acts on the same Escape.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}
