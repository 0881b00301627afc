// The dialog that downloads the application for debugging.
#pragma once

#include "debugdownloadlink.h"
#include "downloaddlgbase.h"

class CDebugDownloadDlg : public CDownloadDlgBase
{
    Q_OBJECT
  public:
    enum { IDD = 136 };

    CDebugDownloadDlg(const std::string& appPath, const std::string& port, const CAppImage& image,
                      QWidget* parent = nullptr);
};
