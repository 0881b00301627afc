// The link of the debug download: the download conversation with the debug command codes.
#pragma once

#include "downloadlink.h"

class CDebugDownloadLink : public CDownloadLink
{
  public:
    CDebugDownloadLink() : CDownloadLink(CMD_DEBUG_HEADER, CMD_DEBUG_BLOCK, CMD_DEBUG_END) {}
};
