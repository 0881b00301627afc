// The flash download dialog.
#include "flashdownloaddlg.h"

// Gives the shared download dialog a flash link and the notification codes by which it counts
// blocks and recognises the end.
CFlashDownloadDlg::CFlashDownloadDlg(const std::string& appPath, const std::string& port,
                                     const CAppImage& image, QWidget* parent)
    : CDownloadDlgBase(IDD, "Downloading application for FLASH...",
                       std::make_unique<CFlashDownloadLink>(), appPath, port, image,
                       CMD_FLASH_BLOCK, CMD_FLASH_END, parent)
{
}
