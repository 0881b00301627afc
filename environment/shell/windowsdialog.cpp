// The Windows dialog.
#include "windowsdialog.h"

#include "document.h"
#include "mdichildwnd.h"
#include "mdiframewnd.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The item's user data holds the window as a plain QObject pointer, and the dynamic cast brings
// back its frame type. A null item, or an object of another type, gives null, so callers test the
// result. The pointer does not follow the window's life, so the list must be refilled after
// windows close.
CMDIChildWnd* FrameOf(QListWidgetItem* item)
{
    return item ? dynamic_cast<CMDIChildWnd*>(
                      static_cast<QObject*>(item->data(Qt::UserRole).value<QObject*>()))
                : nullptr;
}

} // namespace

// The list and buttons are children of the dialog, which deletes them. The signals are connected
// before Fill runs, so selecting the active window there already reaches UpdateButtons.
CWindowsDialog::CWindowsDialog(CMDIFrameWnd* frame)
    : QDialog(frame), m_frame(frame), m_list(new QListWidget(this)),
      m_activate(new QPushButton(tr("&Activate"), this)),
      m_save(new QPushButton(tr("&Save"), this)),
      m_close(new QPushButton(tr("&Close Window(s)"), this))
{
    setWindowTitle(tr("Windows"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(tr("OK"), this);
    for (QPushButton* b : {ok, m_activate, m_save, m_close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_activate, &QPushButton::clicked, this, &CWindowsDialog::OnActivate);
    connect(m_save, &QPushButton::clicked, this, &CWindowsDialog::OnSave);
    connect(m_close, &QPushButton::clicked, this, &CWindowsDialog::OnCloseWindows);
    // A double click runs the same slot as the button; the clicked item that the signal carries is
    // dropped, and the slot reads the selection instead.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CWindowsDialog::OnActivate);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CWindowsDialog::UpdateButtons);
    Fill();
    resize(420, 300);
}

// Rebuilds the list from the frame's present windows and preselects the active one.
void CWindowsDialog::Fill()
{
    m_list->clear();
    for (CMDIChildWnd* child : m_frame->GetChildFrames()) {
        // A window on its way out can still be among the frame's children; listing it would offer
        // a pointer that is about to die.
        if (child->IsDestroying())
            continue;
        auto* item = new QListWidgetItem(child->windowTitle(), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(child)));
        if (child == m_frame->MDIGetActive())
            item->setSelected(true);
    }
    // With no windows no selection changes and no signal comes, so the buttons are set here as
    // well.
    UpdateButtons();
}

void CWindowsDialog::UpdateButtons()
{
    const int selected = static_cast<int>(m_list->selectedItems().size());
    m_activate->setEnabled(selected == 1);
    m_save->setEnabled(selected > 0);
    m_close->setEnabled(selected > 0);
}

void CWindowsDialog::OnActivate()
{
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    // The list allows several selected rows, but only one window can become active; with none or
    // several the dialog stays open.
    if (items.size() != 1)
        return;
    if (CMDIChildWnd* child = FrameOf(items.front()))
        m_frame->MDIActivate(child);
    accept();
}

// Saves the active document of each selected window in turn; a window without one is passed over,
// and the dialog stays open.
void CWindowsDialog::OnSave()
{
    for (QListWidgetItem* item : m_list->selectedItems())
        if (CMDIChildWnd* child = FrameOf(item))
            if (CDocument* document = child->GetActiveDocument())
                document->DoFileSave();
}

void CWindowsDialog::OnCloseWindows()
{
    // The windows are gathered before the first one closes, because closing can delete them. Each
    // QPointer turns null when its window dies, and the loop below then skips it.
    std::vector<QPointer<CMDIChildWnd>> frames;
    for (QListWidgetItem* item : m_list->selectedItems())
        if (CMDIChildWnd* child = FrameOf(item))
            frames.emplace_back(child);
    for (const QPointer<CMDIChildWnd>& child : frames)
        if (child && !child->close())
            break; // the user kept a changed document: the rest stays open too
    Fill();
}
