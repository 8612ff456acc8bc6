#pragma once

// A network SDK for the cloud-account tests: the cloud exports answer from accounts, device
// lists and results the test scripts through the FakeCloud_ functions, and every cloud call is
// logged. Tests reach the FakeCloud_ functions by name through the loaded library.

#define FAKE_CLOUD_EXPORT extern "C" __attribute__((visibility("default")))

// Kinds of account.
enum FakeCloudAccount { kFakeDanale = 0, kFakeAli = 1 };

// Forgets accounts, lists, results and the log.
FAKE_CLOUD_EXPORT void FakeCloud_Reset();
// The account's password and the result code its login reports; other passwords are refused.
FAKE_CLOUD_EXPORT void FakeCloud_SetAccount(int kind, const char* password, int result_code);
// The value an export that only answers (registration, add, remove ...) returns; 0 until set.
FAKE_CLOUD_EXPORT void FakeCloud_SetResult(const char* export_name, int result);
FAKE_CLOUD_EXPORT void FakeCloud_AddDanaleDevice(const char* cloud_id, const char* name, int type);
FAKE_CLOUD_EXPORT void FakeCloud_AddAliDevice(const char* cloud_id, const char* name, int type);
// The log as lines joined by '\n', cut to the buffer; the full length is returned.
FAKE_CLOUD_EXPORT int FakeCloud_CallLog(char* buffer, int size);
