// The debug download dialog.
#include "debugdownloaddlg.h"

// Gives the shared download dialog a debug link and the notification codes by which it counts
// blocks and recognises the end.
CDebugDownloadDlg::CDebugDownloadDlg(const std::string& appPath, const std::string& port,
                                     const CAppImage& image, QWidget* parent)
    : CDownloadDlgBase(IDD, "Downloading application for DEBUG...",
                       std::make_unique<CDebugDownloadLink>(), appPath, port, image,
                       CMD_DEBUG_BLOCK, CMD_DEBUG_END, parent)
{
}
