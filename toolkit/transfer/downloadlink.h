// The link that downloads an application image to the unit: hello, identity check, header, blocks
// of at most 1023 bytes and the end command, each sent once the unit has answered the one before.
// The debug and flash downloads differ only in their three command codes.
#pragma once

#include "unitlink.h"

#include <array>

struct CAppImage;

class CDownloadLink : public CUnitLink
{
  public:
    CDownloadLink(uint8_t headerCommand, uint8_t blockCommand, uint8_t endCommand);
    ~CDownloadLink() override;

    // Remembers the image and sends the hello; gives the number of blocks.
    int StartDownload(const CAppImage& image);
    // The next step sends the abort instead.
    void Cancel() { m_cancelPending = true; }
    // The state machine: called when the unit has answered the last command with success.
    void SendNextStep();

    uint8_t LastCommand() const { return m_lastCommand; }
    int BlockCount() const { return m_blockCount; }
    // The commands whose RESULT_OK counts one block and ends the download; their codes are also
    // the notifications that report those steps.
    uint8_t BlockCommand() const { return m_blockCommand; }
    uint8_t EndCommand() const { return m_endCommand; }

  protected:
    // A RESULT_OK answers the last command: the next step goes out.
    void OnResult(uint8_t result) override;
    // The unit's model must be the image's (or 0, any model).
    void OnIdentity(const LinkNotification& identity) override;
    // The unit asks to abort.
    void OnOtherReply(const uint8_t* message, size_t length) override;

  private:
    const uint8_t m_headerCommand;
    const uint8_t m_blockCommand;
    const uint8_t m_endCommand;
    const CAppImage* m_image = nullptr;
    bool m_cancelPending = false;
    uint8_t m_lastCommand = 0;
    int m_blockCount = 0;
    int m_blockIndex = 0;
    std::array<uint8_t, 1 + DOWNLOAD_BLOCK_SIZE> m_block{};
};
