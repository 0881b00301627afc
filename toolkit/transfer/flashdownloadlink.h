// The link of the flash download: the download conversation with the flash command codes.
#pragma once

#include "downloadlink.h"

class CFlashDownloadLink : public CDownloadLink
{
  public:
    CFlashDownloadLink() : CDownloadLink(CMD_FLASH_HEADER, CMD_FLASH_BLOCK, CMD_FLASH_END) {}
};
