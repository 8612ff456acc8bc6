/*
 * Gives bounds-checked access to memory that the caller owns and must keep alive. Reads and writes
 * test their range with Fits before touching the data. The typed writers end in PutBytes, and
 * PutText first clears its field through Fill.
 */
#include "CheckedRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Null data or a size below 1 gives a record of size 0, on which no access of one byte or more
// fits.
CheckedRecord::CheckedRecord(void* data, int size)
    : m_data(static_cast<unsigned char*>(data))
    , m_size(data && size > 0 ? size : 0)
{
}

// The data pointer is taken once, so the array must not be resized while this record is in use.
CheckedRecord::CheckedRecord(QByteArray* bytes)
    : CheckedRecord(bytes->data(), static_cast<int>(bytes->size()))
{
}

bool CheckedRecord::Fits(int offset, int length) const
{
    // Subtracting avoids the overflow that offset + length could cause: with size 10 and offset 4,
    // a huge length is simply compared with 6.
    return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
}

bool CheckedRecord::PutBytes(int offset, const void* bytes, int length)
{
    if (!Fits(offset, length) || (!bytes && length > 0))
        return false;
    // The source may lie in this same record, as when CopyFrom is given the record itself, hence a
    // move that allows overlap.
    if (length > 0)
        std::memmove(m_data + offset, bytes, static_cast<size_t>(length));
    return true;
}

bool CheckedRecord::PutInt(int offset, int value)
{
    const int32_t word = value;
    return PutBytes(offset, &word, sizeof(word));
}

bool CheckedRecord::PutByte(int offset, int value)
{
    const unsigned char byte = static_cast<unsigned char>(value);
    return PutBytes(offset, &byte, 1);
}

bool CheckedRecord::Fill(int offset, int length, unsigned char value)
{
    if (!Fits(offset, length))
        return false;
    std::memset(m_data + offset, value, static_cast<size_t>(length));
    return true;
}

bool CheckedRecord::PutText(int offset, int field_size, const std::string& text)
{
    // The cleared field supplies the terminator: ten letters put into a field of 8 leave seven
    // letters and a zero.
    if (!Fill(offset, field_size, 0) || field_size <= 0)
        return false;
    return PutBytes(offset, text.data(), static_cast<int>(std::min(text.size(), static_cast<size_t>(field_size - 1))));
}

bool CheckedRecord::CopyFrom(int offset, const CheckedRecord& source, int source_offset, int length)
{
    if (!Fits(offset, length) || !source.Fits(source_offset, length))
        return false;
    return PutBytes(offset, source.m_data + source_offset, length);
}

int CheckedRecord::Int(int offset) const
{
    int32_t word = 0;
    if (Fits(offset, sizeof(word)))
        std::memcpy(&word, m_data + offset, sizeof(word));
    return word;
}

int CheckedRecord::Byte(int offset) const
{
    return Fits(offset, 1) ? m_data[offset] : 0;
}

std::string CheckedRecord::Text(int offset, int field_size) const
{
    if (!Fits(offset, field_size))
        return std::string();
    const auto* text = reinterpret_cast<const char*>(m_data + offset);
    return std::string(text, strnlen(text, static_cast<size_t>(field_size)));
}

QByteArray CheckedRecord::Bytes(int offset, int length) const
{
    // The caller still gets the length it asked for, filled with zeros.
    if (!Fits(offset, length))
        return QByteArray(length > 0 ? length : 0, '\0');
    return QByteArray(reinterpret_cast<const char*>(m_data + offset), length);
}
