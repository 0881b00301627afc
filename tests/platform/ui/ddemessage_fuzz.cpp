// Fuzzes the decoder of the single-instance messages: any body decodes without harm, and what it
// takes apart is put together again by the encoder into the same bytes.
#include "ddesocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string topic = "unchanged";
    std::string command = "unchanged";
    if (!dde::DecodeExecute(body, topic, command))
        return 0;
    if (topic.find('\0') != std::string::npos || command.find('\0') != std::string::npos)
        std::abort();
    const std::string message = dde::EncodeExecute(topic, command);
    if (message.size() != body.size() + 4 || message.compare(4, std::string::npos, body) != 0)
        std::abort();
    const uint32_t length = uint32_t(uint8_t(message[0])) | uint32_t(uint8_t(message[1])) << 8 |
                            uint32_t(uint8_t(message[2])) << 16 |
                            uint32_t(uint8_t(message[3])) << 24;
    if (length != body.size())
        std::abort();
    return 0;
}
