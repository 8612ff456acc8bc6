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
