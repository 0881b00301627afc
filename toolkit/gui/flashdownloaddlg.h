// The dialog that downloads the application for programming into the unit's flash memory.
#pragma once

#include "downloaddlgbase.h"
#include "flashdownloadlink.h"

class CFlashDownloadDlg : public CDownloadDlgBase
{
    Q_OBJECT
  public:
    enum { IDD = 138 };

    CFlashDownloadDlg(const std::string& appPath, const std::string& port, const CAppImage& image,
                      QWidget* parent = nullptr);
};
