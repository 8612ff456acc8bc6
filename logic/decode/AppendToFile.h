#pragma once

// Appends length_bytes bytes at data to the file at path, making the file when it is absent.
// 0 when every byte was written; -1 when the file cannot be opened, the bytes cannot all be
// written, or the arguments name nothing to write from (null path, negative length, null data
// with a length). Any thread.
int AppendToFile(const char* path, const void* data, int length_bytes);
