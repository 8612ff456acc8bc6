#pragma once

#include "CopyFixedText.h"

#include <QByteArray>

#include <cstddef>
#include <cstring>

template <std::size_t N>
void CopyFixedText(char (&field)[N], const QByteArray& text)
{
    CopyFixedText(field, N, text.constData());
}

// The text of a fixed field: up to its first zero byte or its whole size when it has none.
template <std::size_t N>
QByteArray FixedText(const char (&field)[N])
{
    return QByteArray(field, static_cast<int>(strnlen(field, N)));
}
