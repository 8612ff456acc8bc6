#pragma once

// The shared state of the fake network SDKs: scripted results and one log of every call, in
// order. Lives in its own library that the fakes need beside them (found through their RUNPATH
// $ORIGIN), so every fake copy in a process shares it. Tests reach it by name through a fake's
// library handle.

#define FAKE_NETSDK_EXPORT extern "C" __attribute__((visibility("default")))

// The result the next calls of an export give; 0 until scripted. Outputs of an export are
// scripted under "<export>.<output>".
FAKE_NETSDK_EXPORT void FakeNetSdk_SetResult(const char* key, int result);
FAKE_NETSDK_EXPORT int FakeNetSdk_Result(const char* key);
FAKE_NETSDK_EXPORT void FakeNetSdk_Record(const char* line);
// The log as lines joined by '\n', cut to the buffer; the full length is returned.
FAKE_NETSDK_EXPORT int FakeNetSdk_CallLog(char* buffer, int size);
// Forgets the log and every scripted result.
FAKE_NETSDK_EXPORT void FakeNetSdk_Reset();
