#pragma once

#include <QByteArray>
#include <string>

// A fixed-size record in memory that is read and written only through size-checked accessors:
// an access that would cross the record's end does nothing (writes) or reads zeros, and
// reports false. The adapter writes caller buffers and reads outside records only this way.
class CheckedRecord
{
public:
    CheckedRecord(void* data, int size);
    explicit CheckedRecord(QByteArray* bytes);

    int Size() const { return m_size; }
    bool Fits(int offset, int length) const;

    bool PutBytes(int offset, const void* bytes, int length);
    bool PutInt(int offset, int value);
    bool PutByte(int offset, int value);
    bool Fill(int offset, int length, unsigned char value);
    // Copies the text, cut to field_size - 1 bytes, and clears the rest of the field.
    bool PutText(int offset, int field_size, const std::string& text);
    // Copies length bytes from another record; false when either side is too small.
    bool CopyFrom(int offset, const CheckedRecord& source, int source_offset, int length);

    int Int(int offset) const;
    int Byte(int offset) const;
    // The zero-terminated text of a field (the whole field when it holds no zero).
    std::string Text(int offset, int field_size) const;
    QByteArray Bytes(int offset, int length) const;

private:
    unsigned char* m_data = nullptr;
    int m_size = 0;
};
