// The set-up dialog base of the debug, flash and MIDI flows.
#include "setupdlgbase.h"

#include "appimage.h"
#include "colorlabel.h"
#include "controlid.h"
#include "flatcomboboxfiles.h"
#include "recentappfiles.h"
#include "registrysettings.h"
#include "serialport.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstdio>

namespace
{

// The folder part of a chosen path, as the last-folder settings keep it.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// Gives a new font at each call, sized in pixels rather than points, so the height doesn't follow
// the screen's resolution.
QFont ValueFont()
{
    QFont font("Courier New");
    font.setPixelSize(12);
    // If "Courier New" isn't installed, this hint steers Qt to another typewriter-style font.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QLabel* MakeValueLabel(QWidget* parent, int id, bool blue)
{
    auto* label = new QLabel(parent);
    SetControlId(label, id);
    label->setFont(ValueFont());
    label->setMinimumWidth(260);
    if (blue) {
        // This palette is a copy. The blue text takes effect only when setPalette hands it back to
        // the label.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
        label->setPalette(palette);
    }
    return label;
}

// Builds two lines: the kind, then the model flag and the OS build. The build number sits above
// the low byte of m_osBuild, and bit 0 marks imfs. With m_osBuild 0x0C01 and an imfs model, the
// second line reads "model#01 (OS build 012 imfs) ". A kind other than debug is shown as release.
std::string CSetupDlgBase::VersionText(const CAppImage& image)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s\nmodel#%02X (OS build %03d%s) ",
                  image.m_kind == IMAGE_KIND_DEBUG ? "D E B U G " : "R E L E A S E ",
                  IsImfsModel(image.m_model) ? 1 : 0, image.m_osBuild >> 8,
                  (image.m_osBuild & 1) ? " imfs" : "");
    return text;
}

// Sets up only the window and the load timer; the controls stay null until OnInitDialog. That
// can't be called from here, because it calls the pure virtual AddControls, which exists only once
// the subclass is being constructed. The image is held by reference, so it must outlive the
// dialog.
CSetupDlgBase::CSetupDlgBase(int templateId, const char* caption, CAppImage& image, PortList ports,
                             QWidget* parent)
    : QDialog(parent), m_image(image), m_portList(ports)
{
    SetControlId(this, templateId);
    setWindowTitle(caption);
    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, &CSetupDlgBase::OnAppSelected);
}

void CSetupDlgBase::AddTextTip(QWidget* control)
{
    control->installEventFilter(this);
}

// Needs m_apps, so OnInitDialog must have run. An empty list is left disabled; OnAppBrowse enables
// it again once a file is picked.
void CSetupDlgBase::LoadRecentFiles()
{
    LoadMruList(*m_apps, "app");
    m_apps->setEnabled(m_apps->count() > 0);
}

void CSetupDlgBase::SaveRecentFiles()
{
    SaveMruList(*m_apps, "app");
}

CColorLabel* CSetupDlgBase::AddPathRow(QGridLayout& grid, int& row, QWidget* first, int labelId,
                                       int browseId, std::function<void()> onBrowse)
{
    auto* label = new CColorLabel(this);
    SetControlId(label, labelId);
    label->SetTextColor(0x808080);
    label->setMinimumHeight(22);
    auto* browse = new QPushButton("Browse...", this);
    SetControlId(browse, browseId);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // this one instead of OK while it has the focus.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, std::move(onBrowse));
    grid.addWidget(first, row, 0);
    grid.addWidget(label, row, 1);
    grid.addWidget(browse, row, 2);
    // row is the caller's counter. It must end on the next free row, or the following control
    // lands on top of this one.
    ++row;
    AddTextTip(label);
    return label;
}

void CSetupDlgBase::AddValueLabels(QGridLayout& grid, int& row,
                                   std::initializer_list<ValueRow> rows)
{
    // Each new label is also stored through value.label, which is how subclasses get the pointers
    // they later fill and clear. The address must therefore be that of a field that lives as long
    // as the dialog uses it.
    for (const ValueRow& value : rows) {
        *value.label = MakeValueLabel(this, value.id, value.id == IDC_VERSION);
        grid.addWidget(new QLabel(value.caption, this), row, 0, Qt::AlignTop);
        grid.addWidget(*value.label, row, 1, 1, 2);
        ++row;
        // VersionText holds a line break, so room for both lines is reserved before an application
        // is loaded.
        if (value.id == IDC_VERSION)
            (*value.label)->setMinimumHeight(2 * QFontMetrics(ValueFont()).height());
    }
}

std::optional<std::string> CSetupDlgBase::BrowseForNewFile(const char* title,
                                                           std::vector<CFileFilter> filters,
                                                           const char* defaultExtension,
                                                           const char* folderKey,
                                                           const std::string& initialName)
{
    CFileDialogRequest request;
    request.title = title;
    request.confirmOverwrite = true;
    request.filters = std::move(filters);
    request.defaultExtension = defaultExtension;
    LoadLastFolder(folderKey, request.initialFolder);
    request.initialName = initialName;
    auto path = Prompts().GetSaveFileName(this, request);
    // A cancelled dialog gives no path and leaves the stored folder as it was.
    if (path)
        SaveLastFolder(folderKey, FolderOf(*path));
    return path;
}

// Builds the controls from top to bottom, then connects them, then fills the port list.
// AddControls runs in the middle: it may use m_apps, and m_ports where the flow has one, but m_ok
// and m_cancel are still null there.
void CSetupDlgBase::OnInitDialog()
{
    auto* grid = new QGridLayout;
    int row = 0;
    if (m_portList == PortList::Probed) {
        m_ports = new CFlatComboBoxFiles(this);
        SetControlId(m_ports, IDC_PORTS);
        grid->addWidget(new QLabel("Port", this), row, 0);
        grid->addWidget(m_ports, row, 1);
        ++row;
        AddTextTip(m_ports);
    }
    m_apps = new CFlatComboBoxFiles(this);
    SetControlId(m_apps, IDC_APPLICATION);
    m_apps->setMinimumWidth(320);
    m_appBrowse = new QPushButton("Browse...", this);
    SetControlId(m_appBrowse, IDC_APP_BROWSE);
    m_appBrowse->setAutoDefault(false);
    grid->addWidget(new QLabel("Application", this), row, 0);
    grid->addWidget(m_apps, row, 1);
    grid->addWidget(m_appBrowse, row, 2);
    ++row;
    AddTextTip(m_apps);

    AddControls(*grid, row);

    m_ok = new QPushButton("OK", this);
    SetControlId(m_ok, IDOK);
    // OK stays disabled until OnImageLoaded allows it, so the dialog can't be accepted by this
    // button before an application was loaded.
    m_ok->setEnabled(false);
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    SetControlId(m_cancel, IDCANCEL);
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout;
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setLayout(layout);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated is sent for a choice by the user, not for setCurrentIndex. Code that changes the
    // selection therefore calls OnAppSelected itself.
    connect(m_apps, &QComboBox::activated, this, [this](int) { OnAppSelected(); });
    connect(m_appBrowse, &QPushButton::clicked, this, &CSetupDlgBase::OnAppBrowse);

    if (m_ports) {
        // Every port that can be opened now; the list sorts them.
        for (int n = 1; n <= 8; ++n) {
            const std::string name = "COM" + std::to_string(n);
            if (CSerialPort::ProbePort(name) == 0)
                m_ports->AddString(name);
        }
        // The stored number is a position in the list, not a COM number, and the ports present may
        // have changed since. With two ports listed, a stored 3 falls back to 0; with none, the
        // index is -1.
        const int stored = LoadPortIndex();
        m_ports->setCurrentIndex(stored >= 0 && stored < m_ports->count() ? stored
                                 : m_ports->count()                       ? 0
                                                                          : -1);
        // Setting the index above doesn't send activated, so the name is read here once by hand.
        m_portName = m_ports->currentText().toStdString();
        connect(m_ports, &QComboBox::activated, this, [this](int) { OnPortSelected(); });
    }
}

void CSetupDlgBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown; the flag keeps the timed load to the first
    // one.
    if (!m_started) {
        m_started = true;
        m_loadTimer.start(LOAD_DELAY_MS);
    }
}

void CSetupDlgBase::OnPortSelected()
{
    m_portName = m_ports->currentText().toStdString();
}

// Loads the list's current entry. The timer, a choice in the list, the Browse button and a failed
// load all come through here.
void CSetupDlgBase::OnAppSelected()
{
    // A choice made before the timer fires would otherwise be followed by a second load of the
    // same entry.
    m_loadTimer.stop();
    if (m_apps->currentIndex() < 0) {
        m_apps->setEnabled(false);
        return;
    }
    m_appPath = m_apps->currentText().toStdString();
    AddMruItem(*m_apps, m_appPath);
    OnAppFileChanged();
}

bool CSetupDlgBase::LoadImage()
{
    return LoadAppFile(m_appPath, m_image, MidiFiles::Allowed);
}

bool CSetupDlgBase::IsUsable(const CAppImage& image) const
{
    return image.m_kind == IMAGE_KIND_DEBUG || image.m_kind == IMAGE_KIND_RELEASE;
}

void CSetupDlgBase::OnImageLoaded()
{
    m_ok->setEnabled(true);
}

void CSetupDlgBase::OnAppFileChanged()
{
    // LoadImage is tested first, because IsUsable judges the image that it has just filled.
    if (!LoadImage() || !IsUsable(m_image)) {
        ClearValueLabels();
        // The image no longer describes a usable application: OK must not download it.
        m_ok->setEnabled(false);
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(this, "Cannot open application file.", "ERROR", MB_ICONERROR | MB_OK);
        // This removal is what ends the retries: with the entry still listed, OnAppSelected could
        // choose the same path again without end.
        RemoveMruItem(*m_apps, m_appPath);
        // The recent-file list's first entry is the newest one left (rank 0 after the removal),
        // not the first in the sorted display, which may be any older file.
        int newest = -1;
        // The item data is the rank, lowest for the newest. Ranks 2, 0, 1 in display order select
        // index 1. An empty list leaves newest at -1, which makes OnAppSelected disable the list
        // and stop.
        for (int i = 0; i < m_apps->count(); ++i)
            if (newest < 0 || m_apps->GetItemData(i) < m_apps->GetItemData(newest))
                newest = i;
        m_apps->setCurrentIndex(newest);
        // Each unusable entry in turn is reported and dropped, until one loads or none is left.
        OnAppSelected();
        return;
    }
    FillValueLabels();
    OnImageLoaded();
}

std::vector<CFileFilter> CSetupDlgBase::AppFilters() const
{
    return {{"Ostrakine executable applications (*.elf)", "*.elf"},
            {"Ostrakine MIDI applications (*.mid)", "*.mid"},
            AllFilesFilter()};
}

void CSetupDlgBase::OnAppBrowse()
{
    CFileDialogRequest request;
    request.title = "Select application file";
    LoadLastFolder("apppath", request.initialFolder);
    request.filters = AppFilters();
    const auto path = Prompts().GetOpenFileName(this, request);
    if (!path)
        return;
    SaveLastFolder("apppath", FolderOf(*path));
    // The old values must not stand beside the new path while it loads.
    ClearValueLabels();
    m_apps->setEnabled(true);
    update();
    // OnAppSelected reads the list's current entry, so this relies on AddMruItem making the path
    // current.
    AddMruItem(*m_apps, *path);
    OnAppSelected();
}

// m_appPath and m_image keep the last application, which is why OK has to be disabled along with
// the list.
void CSetupDlgBase::OnRemoveAll()
{
    m_apps->ResetContent();
    m_apps->setEnabled(false);
    m_ok->setEnabled(false);
    ClearValueLabels();
}

void CSetupDlgBase::ShowAppListMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* removeAll = menu.addAction("Remove all items");
    removeAll->setData(int(IDM_REMOVE_ALL));
    connect(removeAll, &QAction::triggered, this, &CSetupDlgBase::OnRemoveAll);
    // Blocks until the menu closes, so the menu can live on the stack; OnRemoveAll runs inside
    // this call.
    menu.exec(globalPos);
}

void CSetupDlgBase::contextMenuEvent(QContextMenuEvent* event)
{
    // The click may hit a widget inside the combo box rather than the box itself, hence the second
    // test.
    if (childAt(event->pos()) == m_apps || m_apps->isAncestorOf(childAt(event->pos())))
        ShowAppListMenu(event->globalPos());
}

bool CSetupDlgBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            text = combo->currentText();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
        // Returning true ends the handling here, so the widget doesn't also show a tooltip of its
        // own.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
