// The debug set-up dialog.
#include "debugsetupdlg.h"

#include "appimage.h"
#include "colorlabel.h"
#include "controlid.h"
#include "flatcomboboxfiles.h"
#include "registrysettings.h"
#include "serialparser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

// Extends the shared set-up dialog with a log file row and a set of labels describing the loaded
// image. The constructor builds the controls first and then loads the remembered log path and
// recent files into them. On OK, accept stores the choices for the next run and leaves in
// m_logPath what the caller should use now.
CDebugSetupDlg::CDebugSetupDlg(CAppImage& image, QWidget* parent)
    : CSetupDlgBase(IDD, "Application debug setup", image, PortList::Probed, parent)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach the overrides here. It has to come first: m_logLabel is null until AddControls has
    // run.
    OnInitDialog();
    std::string log;
    LoadLogPath(log);
    m_logLabel->setText(QString::fromStdString(log));
    LoadRecentFiles();
}

void CDebugSetupDlg::AddControls(QGridLayout& grid, int& row)
{
    m_log = new QCheckBox("Log ", this);
    SetControlId(m_log, IDC_LOG);
    m_logLabel =
        AddPathRow(grid, row, m_log, IDC_LOG_PATH, IDC_LOG_BROWSE, [this] { OnLogBrowse(); });
    AddValueLabels(grid, row,
                   {
                       {"Application version", IDC_VERSION, &m_version},
                       {"Code size", IDC_CODE, &m_code},
                       {"Initialized data size", IDC_DATA, &m_data},
                       {"Uninitialized data size", IDC_BSS, &m_bss},
                       {"Memory range", IDC_RANGE, &m_range},
                       {"Estimated time for downloading", IDC_TIME, &m_time},
                   });
}

void CDebugSetupDlg::FillValueLabels()
{
    char text[64];
    m_version->setText(QString::fromStdString(VersionText(m_image)));
    std::snprintf(text, sizeof text, "%ld Bytes ", long(m_image.m_textSize));
    m_code->setText(text);
    std::snprintf(text, sizeof text, "%ld Bytes ", long(m_image.m_dataSize));
    m_data->setText(text);
    std::snprintf(text, sizeof text, "%ld Bytes ", long(m_image.m_bssSize));
    m_bss->setText(text);
    // Runs from the start of the text to the end of the uninitialized data; an address of 0x8000
    // shows as 0x00008000.
    std::snprintf(text, sizeof text, "0x%08X - 0x%08X ", m_image.m_textAddress, m_image.m_bssEnd);
    m_range->setText(text);
    std::snprintf(text, sizeof text, "%d seconds ", EstimateDownloadSeconds(m_image.m_imageSize));
    m_time->setText(text);
}

void CDebugSetupDlg::ClearValueLabels()
{
    for (QLabel* label : {m_version, m_code, m_data, m_bss, m_range, m_time})
        label->clear();
}

void CDebugSetupDlg::OnLogBrowse()
{
    const auto path =
        BrowseForNewFile("Create log file", {{"Log files (*.log)", "*.log"}, AllFilesFilter()},
                         ".log", "logpath", m_logLabel->text().toStdString());
    // Without a chosen path the label keeps the one it had.
    if (path)
        m_logLabel->setText(QString::fromStdString(*path));
}

void CDebugSetupDlg::accept()
{
    m_logPath = m_logLabel->text().toStdString();
    SaveLogPath(m_logPath);
    SavePortIndex(m_ports->currentIndex());
    SaveRecentFiles();
    // Cleared only after SaveLogPath, so an unticked box turns logging off for this session but
    // the path is still offered next time.
    if (!m_log->isChecked())
        m_logPath.clear();
    CSetupDlgBase::accept();
}
