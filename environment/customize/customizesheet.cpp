// The Customize sheet.
#include "customizesheet.h"

#include "builtintoolbars.h"
#include "controlid.h"
#include "customizehost.h"
#include "customizepagecommands.h"
#include "customizepageeditor.h"
#include "customizepagetoolbars.h"
#include "customizepagetools.h"
#include "promptservice.h"
#include "usertoolbars.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Runs the Customize sheet as a modeless dialog that ShowSheet reuses while it exists. OpenSheet
// holds it in a QPointer, which empties itself when the sheet is destroyed, so the next ShowSheet
// builds a new one. The Close button, Escape (through reject) and the window's close event all end
// in CloseSheet, which first lets the Text Format page refuse and only then applies and saves what
// the pages hold.
QPointer<CCustomizeSheet>& OpenSheet()
{
    static QPointer<CCustomizeSheet> sheet;
    return sheet;
}

} // namespace

CCustomizeSheet* CCustomizeSheet::ShowSheet(CCustomizeHost* host)
{
    if (CCustomizeSheet* open = OpenSheet()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* sheet = new CCustomizeSheet(host);
    OpenSheet() = sheet;
    sheet->show();
    // The sheet's tool bar work may have touched the configuration boxes.
    if (host)
        host->UpdateConfigurationCombos();
    return sheet;
}

CCustomizeSheet* CCustomizeSheet::GetOpenSheet()
{
    return OpenSheet();
}

CCustomizeSheet::CCustomizeSheet(CCustomizeHost* host)
    : QDialog(host ? host->GetCustomizeWindow() : nullptr), m_pHost(host),
      m_pWindow(host ? host->GetCustomizeWindow() : nullptr)
{
    setWindowTitle("Customize");
    setObjectName("CustomizeSheet");
    setModal(false);
    // ShowSheet creates the sheet with new and nobody deletes it; closing it does.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_commandsPage = new CCustomizePageCommands(host, m_pages);
    m_toolbarsPage = new CCustomizePageToolbars(host, m_pages);
    m_toolsPage = new CCustomizePageTools(host ? host->GetUserToolsManager() : nullptr, m_pages);
    m_editorPage = new CCustomizePageEditor(m_pages);
    m_pages->addTab(m_commandsPage, "Commands");
    m_pages->addTab(m_toolbarsPage, "Toolbars");
    m_pages->addTab(m_toolsPage, "Tools");
    m_pages->addTab(m_editorPage, "Text Format");
    layout->addWidget(m_pages, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_closeButton = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    SetControlId(m_closeButton, IDCANCEL);
    layout->addWidget(buttons);
    connect(m_closeButton, &QPushButton::clicked, this, &CCustomizeSheet::CloseSheet);
    // Connected after the tabs are added, so adding them does not call OnPageChanged;
    // m_currentPage starts at 0, the tab shown first.
    connect(m_pages, &QTabWidget::currentChanged, this, &CCustomizeSheet::OnPageChanged);
    resize(600, 420);
}

CCustomizeSheet::~CCustomizeSheet() = default;

// The tab widget has already switched when this runs, so m_currentPage still names the page being
// left. Going from Text Format (3) to Commands (0) with a refusal puts 3 back.
void CCustomizeSheet::OnPageChanged(int index)
{
    // The Text Format page is left only with a valid tab width.
    if (m_pages->widget(m_currentPage) == m_editorPage && index != m_currentPage &&
        !m_editorPage->OnKillActive()) {
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(m_currentPage);
        return;
    }
    m_currentPage = index;
}

bool CCustomizeSheet::CloseSheet()
{
    if (m_closing)
        return true;
    if (m_pages->currentWidget() == m_editorPage && !m_editorPage->OnKillActive())
        return false;
    // Set before the work below, so a close event that arrives during QDialog::reject does not
    // apply and save a second time.
    m_closing = true;
    m_toolsPage->Apply();
    // Host() gives nullptr once the host's window is destroyed; the tool bar states are then
    // skipped.
    CCustomizeHost* host = Host();
    if (host && host->GetUserToolbars())
        host->GetUserToolbars()->SaveState();
    if (host && host->GetBuiltInToolbars())
        host->GetBuiltInToolbars()->SaveState();
    m_editorPage->OnOK();
    // The pages go with the sheet; the Text Format page then tells every window.
    QDialog::reject();
    return true;
}

void CCustomizeSheet::closeEvent(QCloseEvent* event)
{
    if (!m_closing && !CloseSheet()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CCustomizeSheet::reject()
{
    CloseSheet();
}
