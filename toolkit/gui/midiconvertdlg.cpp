// The MIDI conversion dialog.
#include "midiconvertdlg.h"

#include "appimage.h"
#include "colorlabel.h"
#include "controlid.h"
#include "flatcomboboxfiles.h"
#include "registrysettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

// Collects what a conversion needs: an application image, loaded into the caller's object, and the
// path of the MIDI file to create. The set-up steps run from this constructor's body, where
// virtual calls already reach this class's overrides. Loading an image, choosing a MIDI file and
// clearing the labels change the state that UpdateOk turns into the enabled state of OK.
CMidiConvertDlg::CMidiConvertDlg(CAppImage& image, QWidget* parent)
    : CSetupDlgBase(IDD, "Application to MIDI conversion", image, PortList::None, parent)
{
    OnInitDialog();
    LoadRecentFiles();
}

void CMidiConvertDlg::AddControls(QGridLayout& grid, int& row)
{
    m_midiLabel = AddPathRow(grid, row, new QLabel("MIDI file", this), IDC_MIDI_PATH,
                             IDC_MIDI_BROWSE, [this] { OnMidiBrowse(); });
    AddValueLabels(grid, row,
                   {
                       {"Application version", IDC_VERSION, &m_version},
                       {"Application flash memory used", IDC_FLASH_USED, &m_used},
                       {"User flash memory available", IDC_FLASH_FREE, &m_free},
                   });
}

bool CMidiConvertDlg::LoadImage()
{
    // A MIDI file is what this dialog makes, never what it converts.
    return LoadAppFile(m_appPath, m_image, MidiFiles::Refused);
}

bool CMidiConvertDlg::IsUsable(const CAppImage&) const
{
    // Boot code goes to the unit by MIDI too.
    return true;
}

std::vector<CFileFilter> CMidiConvertDlg::AppFilters() const
{
    return {{"Ostrakine applications (*.elf)", "*.elf"}, AllFilesFilter()};
}

std::string CMidiConvertDlg::ImageVersionText(const CAppImage& image)
{
    // A boot image is described by model flag and size instead of a version: an IMFS model of
    // 0x1C000 bytes gives "model#01 (0x0001C000)" on the second line.
    if (image.m_kind != IMAGE_KIND_BOOT)
        return VersionText(image);
    char text[96];
    std::snprintf(text, sizeof text, "%s\nmodel#%02X (0x%08X)", "B O O T ",
                  IsImfsModel(image.m_model) ? 1 : 0, image.m_imageSize);
    return text;
}

void CMidiConvertDlg::FillValueLabels()
{
    char text[64];
    m_version->setText(QString::fromStdString(ImageVersionText(m_image)));
    std::snprintf(text, sizeof text, "%ld Bytes ", long(m_image.m_imageSize));
    m_used->setText(text);
    std::snprintf(text, sizeof text, "%ld Bytes ", long(GetFreeFlash(m_image)));
    m_free->setText(text);
}

void CMidiConvertDlg::ClearValueLabels()
{
    // The loaded mark goes with the labels, so the next UpdateOk keeps OK disabled until
    // OnImageLoaded sets it again.
    m_loaded = false;
    for (QLabel* label : {m_version, m_used, m_free})
        label->clear();
}

void CMidiConvertDlg::OnImageLoaded()
{
    m_loaded = true;
    UpdateOk();
}

void CMidiConvertDlg::UpdateOk()
{
    // The label itself holds the chosen MIDI path, and a current index of -1 means that no
    // application is selected.
    m_ok->setEnabled(m_loaded && m_apps->currentIndex() >= 0 && !m_midiLabel->text().isEmpty());
}

void CMidiConvertDlg::OnMidiBrowse()
{
    const auto path =
        BrowseForNewFile("Create MIDI file", {{"MIDI files (*.mid)", "*.mid"}, AllFilesFilter()},
                         ".mid", "midipath");
    // Without a new choice the earlier path and the state of OK stay as they were.
    if (!path)
        return;
    m_midiLabel->setText(QString::fromStdString(*path));
    UpdateOk();
}

void CMidiConvertDlg::accept()
{
    SaveRecentFiles();
    // Copied before the base class ends the dialog; until then MidiPath() is empty, and it stays
    // so when the dialog is cancelled.
    m_midiPath = m_midiLabel->text().toStdString();
    CSetupDlgBase::accept();
}
