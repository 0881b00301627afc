// The debug set-up dialog.
#include "debugsetupdlg.h"

#include "appimage.h"
#include "colorlabel.h"
#include "controlid.h"
#include "flatcomboboxfiles.h"
#include "mrulist.h"
#include "registrysettings.h"
#include "serialparser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

CDebugSetupDlg::CDebugSetupDlg(CAppImage& image, QWidget* parent)
    : CSetupDlgBase(IDD, "Application debug setup", image, PortList::Probed, parent)
{
    OnInitDialog();

    AddTextTip(m_logLabel);
    std::string log;
    LoadLogPath(log);
    m_logLabel->setText(QString::fromStdString(log));

    LoadMruList(*m_apps, "app");
    m_apps->setEnabled(m_apps->count() > 0);
}

void CDebugSetupDlg::AddControls(QGridLayout& grid, int& row)
{
    m_log = new QCheckBox("Log ", this);
    SetControlId(m_log, IDC_LOG);
    m_logLabel = new CColorLabel(this);
    SetControlId(m_logLabel, IDC_LOG_PATH);
    m_logLabel->SetTextColor(0x808080);
    m_logLabel->setMinimumHeight(22);
    m_logBrowse = new QPushButton("Browse...", this);
    SetControlId(m_logBrowse, IDC_LOG_BROWSE);
    m_logBrowse->setAutoDefault(false);
    connect(m_logBrowse, &QPushButton::clicked, this, &CDebugSetupDlg::OnLogBrowse);
    grid.addWidget(m_log, row, 0);
    grid.addWidget(m_logLabel, row, 1);
    grid.addWidget(m_logBrowse, row, 2);
    ++row;

    const struct {
        const char* caption;
        int id;
        QLabel** label;
    } values[] = {
        {"Application version", IDC_VERSION, &m_version},
        {"Code size", IDC_CODE, &m_code},
        {"Initialized data size", IDC_DATA, &m_data},
        {"Uninitialized data size", IDC_BSS, &m_bss},
        {"Memory range", IDC_RANGE, &m_range},
        {"Estimated time for downloading", IDC_TIME, &m_time},
    };
    for (const auto& value : values) {
        *value.label = MakeValueLabel(this, value.id, value.id == IDC_VERSION);
        grid.addWidget(new QLabel(value.caption, this), row, 0, Qt::AlignTop);
        grid.addWidget(*value.label, row, 1, 1, 2);
        ++row;
    }
    m_version->setMinimumHeight(2 * QFontMetrics(ValueFont()).height());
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
    CFileDialogRequest request;
    request.title = "Create log file";
    request.confirmOverwrite = true;
    request.filters = {{"Log files (*.log)", "*.log"}, AllFilesFilter()};
    request.defaultExtension = ".log";
    LoadLastFolder("logpath", request.initialFolder);
    request.initialName = m_logLabel->text().toStdString();
    const auto path = Prompts().GetSaveFileName(this, request);
    if (!path)
        return;
    const size_t slash = path->find_last_of('/');
    SaveLastFolder("logpath", slash == std::string::npos ? std::string() : path->substr(0, slash));
    m_logLabel->setText(QString::fromStdString(*path));
}

void CDebugSetupDlg::accept()
{
    m_logPath = m_logLabel->text().toStdString();
    SaveLogPath(m_logPath);
    SavePortIndex(m_ports->currentIndex());
    SaveMruList(*m_apps, "app");
    if (!m_log->isChecked())
        m_logPath.clear();
    CSetupDlgBase::accept();
}
