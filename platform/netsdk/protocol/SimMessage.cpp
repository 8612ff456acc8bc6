/*
 * Turns messages into bytes and back: a fixed header, then as many body bytes as its length field
 * says. The encoders copy the header struct as it lies in memory, so both ends need the same
 * layout and byte order. SimMessageReader collects stream pieces in Append, and Next is called
 * until it no longer returns Message.
 */
#include "SimMessage.h"

#include <cstring>

std::string EncodeSimHeader(const SimMessage& message, uint32_t body_length)
{
    NySimHeader header{};
    std::memcpy(header.magic, NY_SIM_MAGIC, sizeof(header.magic));
    header.command = message.command;
    header.kind = message.kind;
    header.sequence = message.sequence;
    header.status = message.status;
    header.length = body_length;
    return std::string(reinterpret_cast<const char*>(&header), sizeof(header));
}

std::string EncodeSimMessage(const SimMessage& message)
{
    return EncodeSimHeader(message, static_cast<uint32_t>(message.body.size())) + message.body;
}

void SimMessageReader::Append(const char* data, size_t length)
{
    // Drop what was consumed once it dominates, so the buffer does not grow without end.
    if (m_offset > 0 && m_offset * 2 >= m_buffer.size()) {
        // With 600 of 1000 bytes consumed, the remaining 400 move to the front. Waiting for half
        // keeps small messages from causing a move each time.
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(data, length);
}

SimMessageReader::Result SimMessageReader::Next(SimMessage* message)
{
    if (BufferedBytes() < sizeof(NySimHeader))
        return Result::NeedMore;
    NySimHeader header{};
    std::memcpy(&header, m_buffer.data() + m_offset, sizeof(header));
    // The length is checked before the body is awaited, so an oversized one is refused from its
    // header alone.
    if (std::memcmp(header.magic, NY_SIM_MAGIC, sizeof(header.magic)) != 0 || header.length > kNySimMaxBody_bytes)
        return Result::Broken;
    // m_offset has not moved, so the next call reads the same header again.
    if (BufferedBytes() < sizeof(header) + header.length)
        return Result::NeedMore;
    message->command = header.command;
    message->kind = header.kind;
    message->sequence = header.sequence;
    message->status = header.status;
    message->body.assign(m_buffer, m_offset + sizeof(header), header.length);
    m_offset += sizeof(header) + header.length;
    return Result::Message;
}
