#include "AppendToFile.h"

#include <cstdio>

int AppendToFile(const char* path, const void* data, int length_bytes)
{
    if (!path || length_bytes < 0 || (!data && length_bytes > 0))
        return -1;
    std::FILE* file = std::fopen(path, "ab");
    if (!file)
        return -1;
    const size_t length = static_cast<size_t>(length_bytes);
    const bool written = length == 0 || std::fwrite(data, 1, length, file) == length;
    // The bytes may wait in the stream's buffer: a full disk shows only when it is flushed.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : -1;
}
