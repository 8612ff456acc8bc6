#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstring>

// Copies a text into a fixed, zero-terminated field, cut to the field's size less one byte;
// the rest of the field is zeroed.
template <std::size_t N>
void CopyFixedText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

template <std::size_t N>
void CopyFixedText(char (&field)[N], const QByteArray& text)
{
    CopyFixedText(field, text.constData());
}

// The text of a fixed field: up to its first zero byte or its whole size when it has none.
template <std::size_t N>
QByteArray FixedText(const char (&field)[N])
{
    return QByteArray(field, static_cast<int>(strnlen(field, N)));
}

// As CopyFixedText for UTF-8 text, but a character that does not fit whole is left out
// instead of being cut in the middle.
template <std::size_t N>
void CopyFixedUtf8(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (!text)
        return;
    std::size_t length = strnlen(text, N);
    if (length == N) {
        length = N - 1;
        // Step back over the continuation bytes (10xxxxxx) of the character that would be cut.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
}
