// The download conversation with the unit.
#include "downloadlink.h"

#include "appimage.h"

#include <algorithm>
#include <cstring>

// Runs the download as a state machine keyed on the last command sent. StartDownload sends the
// hello, an accepted identity or a RESULT_OK calls SendNextStep, and that picks the next message
// from the command just answered. The image is held by pointer, so it must stay alive and
// unchanged until the conversation ends.
CDownloadLink::CDownloadLink(uint8_t headerCommand, uint8_t blockCommand, uint8_t endCommand)
    : m_headerCommand(headerCommand), m_blockCommand(blockCommand), m_endCommand(endCommand)
{
}

CDownloadLink::~CDownloadLink()
{
    // Stops the link while this class's buffers and overrides still exist; they are gone once the
    // base destructor runs.
    StopLink();
}

int CDownloadLink::StartDownload(const CAppImage& image)
{
    m_image = &image;
    m_cancelPending = false;
    // Rounds up in 64 bits so the sum cannot wrap: 1500 bytes give 2 blocks, 0 bytes give none.
    m_blockCount =
        int((uint64_t(image.m_imageSize) + DOWNLOAD_BLOCK_SIZE - 1) / DOWNLOAD_BLOCK_SIZE);
    m_lastCommand = CMD_HELLO;
    Send(&m_lastCommand, 1);
    return m_blockCount;
}

void CDownloadLink::SendNextStep()
{
    // Kept because the branches overwrite m_lastCommand, while the final Notify reports the
    // answered command.
    const uint8_t answered = m_lastCommand;
    if (m_cancelPending) {
        m_lastCommand = CMD_ABORT;
        Send(&m_lastCommand, 1);
        m_cancelPending = false;
    } else if (answered == CMD_HELLO) {
        uint8_t header[HEADER_COMMAND_SIZE] = {m_headerCommand, 0, 0, 0};
        std::memcpy(header + 4, m_image->m_header, IMAGE_HEADER_CHARS);
        m_lastCommand = m_headerCommand;
        Send(header, sizeof header);
    } else if (answered == m_headerCommand || answered == m_blockCommand) {
        // Starting from -1 makes the increment select block 0. With 1500 bytes, block 0 carries
        // 1023, block 1 carries 477, and index 2 sends the end command.
        if (answered == m_headerCommand)
            m_blockIndex = -1;
        ++m_blockIndex;
        if (m_blockIndex < m_blockCount) {
            const uint64_t offset = uint64_t(m_blockIndex) * DOWNLOAD_BLOCK_SIZE;
            const size_t length =
                size_t(std::min<uint64_t>(DOWNLOAD_BLOCK_SIZE, m_image->m_imageSize - offset));
            m_block[0] = m_blockCommand;
            std::memcpy(m_block.data() + 1, m_image->m_image.get() + offset, length);
            m_lastCommand = m_blockCommand;
            Send(m_block.data(), 1 + length);
        } else {
            m_lastCommand = m_endCommand;
            Send(&m_lastCommand, 1);
        }
    }
    // After the end command, and after anything else, nothing more goes out.
    Notify(answered, 0);
}

void CDownloadLink::OnResult(uint8_t result)
{
    if (result == RESULT_OK)
        SendNextStep();
    else
        CUnitLink::OnResult(result);
}

void CDownloadLink::OnIdentity(const LinkNotification& identity)
{
    const uint8_t model = identity.identity.Model();
    // Only the low byte of the image's model takes part.
    if (model == 0 || model == (m_image->m_model & 0xFF)) {
        Notify(identity);
        SendNextStep();
    } else {
        // The host's own refusal: this unit cannot run the image.
        Notify(LINKMSG_RESULT, RESULT_BAD_MODEL);
    }
}

void CDownloadLink::OnOtherReply(const uint8_t* message, size_t /*length*/)
{
    if (message[0] == RPL_ABORT)
        Notify(LINKMSG_ABORT, 0);
}
