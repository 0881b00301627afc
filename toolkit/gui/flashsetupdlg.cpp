// The flash set-up dialog.
#include "flashsetupdlg.h"

#include "appimage.h"
#include "flatcomboboxfiles.h"
#include "registrysettings.h"
#include "serialparser.h"

#include <QGridLayout>
#include <QLabel>
#include <cstdio>

// Fills the flash set-up dialog with figures worked out from the application image: its version,
// the flash it uses, the flash it leaves free and the time to download it. AddControls creates the
// value labels; FillValueLabels and ClearValueLabels write through those pointers, which start as
// nullptr, so AddControls must run first. Accepting stores the port and the recent files.
CFlashSetupDlg::CFlashSetupDlg(CAppImage& image, QWidget* parent)
    : CSetupDlgBase(IDD, "Application to FLASH setup", image, PortList::Probed, parent)
{
    // Called from this body because a virtual call made during base construction would not reach
    // this class's overrides.
    OnInitDialog();
    LoadRecentFiles();
}

void CFlashSetupDlg::AddControls(QGridLayout& grid, int& row)
{
    AddValueLabels(grid, row,
                   {
                       {"Application version", IDC_VERSION, &m_version},
                       {"Application flash memory used", IDC_FLASH_USED, &m_used},
                       {"User flash memory available", IDC_FLASH_FREE, &m_free},
                       {"Estimated time for downloading", IDC_TIME, &m_time},
                   });
}

void CFlashSetupDlg::FillValueLabels()
{
    // One buffer serves three labels: setText takes a QString made from it, so the next snprintf
    // may overwrite it.
    char text[64];
    m_version->setText(QString::fromStdString(VersionText(m_image)));
    std::snprintf(text, sizeof text, "%ld Bytes ", long(m_image.m_imageSize));
    m_used->setText(text);
    std::snprintf(text, sizeof text, "%ld Bytes ", long(GetFreeFlash(m_image)));
    m_free->setText(text);
    std::snprintf(text, sizeof text, "%d seconds ", EstimateDownloadSeconds(m_image.m_imageSize));
    m_time->setText(text);
}

void CFlashSetupDlg::ClearValueLabels()
{
    for (QLabel* label : {m_version, m_used, m_free, m_time})
        label->clear();
}

void CFlashSetupDlg::accept()
{
    // Both are stored before the base class's accept runs.
    SavePortIndex(m_ports->currentIndex());
    SaveRecentFiles();
    CSetupDlgBase::accept();
}
