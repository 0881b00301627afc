// The MIDI conversion dialog.
#include "midiconvertdlg.h"

#include "appimage.h"
#include "colorlabel.h"
#include "controlid.h"
#include "flatcomboboxfiles.h"
#include "mrulist.h"
#include "registrysettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

CMidiConvertDlg::CMidiConvertDlg(CAppImage& image, QWidget* parent)
    : CSetupDlgBase(IDD, "Application to MIDI conversion", image, PortList::None, parent)
{
    OnInitDialog();
    AddTextTip(m_midiLabel);
    LoadMruList(*m_apps, "app");
    m_apps->setEnabled(m_apps->count() > 0);
}

void CMidiConvertDlg::AddControls(QGridLayout& grid, int& row)
{
    m_midiLabel = new CColorLabel(this);
    SetControlId(m_midiLabel, IDC_MIDI_PATH);
    m_midiLabel->SetTextColor(0x808080);
    m_midiLabel->setMinimumHeight(22);
    m_midiBrowse = new QPushButton("Browse...", this);
    SetControlId(m_midiBrowse, IDC_MIDI_BROWSE);
    m_midiBrowse->setAutoDefault(false);
    connect(m_midiBrowse, &QPushButton::clicked, this, &CMidiConvertDlg::OnMidiBrowse);
    grid.addWidget(new QLabel("MIDI file", this), row, 0);
    grid.addWidget(m_midiLabel, row, 1);
    grid.addWidget(m_midiBrowse, row, 2);
    ++row;

    const struct {
        const char* caption;
        int id;
        QLabel** label;
    } values[] = {
        {"Application version", IDC_VERSION, &m_version},
        {"Application flash memory used", IDC_FLASH_USED, &m_used},
        {"User flash memory available", IDC_FLASH_FREE, &m_free},
    };
    for (const auto& value : values) {
        *value.label = MakeValueLabel(this, value.id, value.id == IDC_VERSION);
        grid.addWidget(new QLabel(value.caption, this), row, 0, Qt::AlignTop);
        grid.addWidget(*value.label, row, 1, 1, 2);
        ++row;
    }
    m_version->setMinimumHeight(2 * QFontMetrics(ValueFont()).height());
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
    m_ok->setEnabled(m_loaded && m_apps->currentIndex() >= 0 && !m_midiLabel->text().isEmpty());
}

void CMidiConvertDlg::OnMidiBrowse()
{
    CFileDialogRequest request;
    request.title = "Create MIDI file";
    request.confirmOverwrite = true;
    request.filters = {{"MIDI files (*.mid)", "*.mid"}, AllFilesFilter()};
    request.defaultExtension = ".mid";
    LoadLastFolder("midipath", request.initialFolder);
    const auto path = Prompts().GetSaveFileName(this, request);
    if (!path)
        return;
    const size_t slash = path->find_last_of('/');
    SaveLastFolder("midipath", slash == std::string::npos ? std::string() : path->substr(0, slash));
    m_midiLabel->setText(QString::fromStdString(*path));
    UpdateOk();
}

void CMidiConvertDlg::accept()
{
    SaveMruList(*m_apps, "app");
    m_midiPath = m_midiLabel->text().toStdString();
    CSetupDlgBase::accept();
}
