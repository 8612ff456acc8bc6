#pragma once

#include "NySimProtocol.h"

#include <cstddef>
#include <string>

// One protocol message, header fields and body.
struct SimMessage
{
    uint16_t command = 0;
    uint16_t kind = NY_SIM_REQUEST;
    uint32_t sequence = 0;
    int32_t status = NY_SIM_OK;
    std::string body;
};

// The wire form of a message: header, then body.
std::string EncodeSimMessage(const SimMessage& message);
// Only the header, for senders that write a large body from its own buffer.
std::string EncodeSimHeader(const SimMessage& message, uint32_t body_length);

// Cuts messages out of a byte stream that arrives in arbitrary pieces.
class SimMessageReader
{
public:
    enum class Result { NeedMore, Message, Broken };

    void Append(const char* data, size_t length);
    // Takes the next whole message out of the buffer. Broken: bad magic or an oversized body;
    // the connection must be dropped.
    Result Next(SimMessage* message);
    size_t BufferedBytes() const { return m_buffer.size() - m_offset; }

private:
    std::string m_buffer;
    size_t m_offset = 0;
};
