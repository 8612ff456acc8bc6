#pragma once

#include <QString>

// A task's name is stored in a 64-byte field: at most 50 characters, and at most 63 bytes in
// UTF-8, so it is never cut inside a character.
namespace TaskNameRules {

constexpr int kMaxCharacters = 50;
constexpr int kMaxUtf8Bytes = 63;

inline bool IsTooLong(const QString& name)
{
    return name.toUcs4().size() > kMaxCharacters || name.toUtf8().size() > kMaxUtf8Bytes;
}

} // namespace TaskNameRules
