/*
 * Answers cloud calls from a scripted state that lives inside the loaded library. The FakeCloud_
 * functions fill that state, the BRAV_ exports read it and append a line to its log, and
 * FakeCloud_CallLog copies the log out. One mutex guards all of it, since the client may call from
 * a different thread than the test; the Brav_InitSDK group touches no state and simply succeeds.
 */
#include "FakeCloudSdk.h"

#include "CloudListRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Account
{
    std::string password;
    int result_code = 0;
};

// Accounts are keyed by FakeCloudAccount kind and results by export name; both device lists keep
// the order in which the test added them.
struct FakeState
{
    std::mutex mutex;
    std::map<int, Account> accounts;
    std::map<std::string, int> results;
    std::vector<DanaleDeviceEntry> danale;
    std::vector<AliDeviceEntry> ali;
    std::string log;
};

// Built on first use, which the language makes thread-safe, so no export depends on the library's
// static initialisation order.
FakeState& State()
{
    static FakeState state;
    return state;
}

// Copies at most N - 1 characters into a zeroed field, so the text is terminated even when cut;
// null gives an empty field.
template <size_t N>
void Put(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text ? text : "", N - 1);
}

// Keeps a null argument visible in the log; building a std::string from null would be undefined.
std::string Text(const char* text)
{
    return text ? text : "(null)";
}

// Under the state's mutex.
void Record(const std::string& call)
{
    State().log += call + "\n";
}

// Needs the state's mutex held. Uses find, so asking for an unset name gives 0 without creating an
// entry.
int Result(const char* export_name)
{
    const auto it = State().results.find(export_name);
    return it == State().results.end() ? 0 : it->second;
}

// Logs in to an account of that kind; the result code goes out either way.
bool Login(int kind, const char* password, void* result)
{
    // An unscripted kind is refused and leaves the result untouched; with a scripted kind the code
    // is written even when the password is wrong or null.
    const auto it = State().accounts.find(kind);
    const bool accepted = it != State().accounts.end() && password && it->second.password == password;
    if (result && it != State().accounts.end())
        *static_cast<int*>(result) = it->second.result_code;
    return accepted;
}

int Answer(const char* export_name, const std::string& call)
{
    // Record and Result do not lock for themselves: std::mutex is not recursive, so a second lock
    // on this thread must be avoided.
    std::lock_guard<std::mutex> lock(State().mutex);
    Record(call);
    return Result(export_name);
}

template <typename Entry>
void AddListEntry(std::vector<Entry>& list, const char* cloud_id, const char* name, int type)
{
    Entry entry;
    Put(entry.szCloudId, cloud_id);
    Put(entry.szName, name);
    entry.nDevType = type;
    // The entry is filled before locking; only the shared list needs the mutex.
    std::lock_guard<std::mutex> lock(State().mutex);
    list.push_back(entry);
}

} // namespace

void FakeCloud_Reset()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().accounts.clear();
    State().results.clear();
    State().danale.clear();
    State().ali.clear();
    State().log.clear();
}

void FakeCloud_SetAccount(int kind, const char* password, int result_code)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // A later call for the same kind replaces the account.
    State().accounts[kind] = Account{Text(password), result_code};
}

void FakeCloud_SetResult(const char* export_name, int result)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().results[export_name] = result;
}

void FakeCloud_AddDanaleDevice(const char* cloud_id, const char* name, int type)
{
    AddListEntry(State().danale, cloud_id, name, type);
}

void FakeCloud_AddAliDevice(const char* cloud_id, const char* name, int type)
{
    AddListEntry(State().ali, cloud_id, name, type);
}

// Works in two steps: a null buffer asks for the length, then a buffer of length + 1 receives the
// whole log. With a log of 10 characters and a size of 8, 7 are copied, the terminator follows and
// 10 is returned.
int FakeCloud_CallLog(char* buffer, int size)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const std::string& log = State().log;
    if (buffer && size > 0) {
        const size_t copied = std::min(log.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, log.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(log.size());
}

// The network SDK exports the client calls on every loaded SDK.
FAKE_CLOUD_EXPORT bool Brav_InitSDK(int)
{
    return true;
}

FAKE_CLOUD_EXPORT void Brav_SetMessageCallback(int, void*, void*)
{
}

FAKE_CLOUD_EXPORT bool BRAV_InitP2PServerAddress(const char*, int, const char*, const char*, int)
{
    return true;
}

// Cloud accounts.
FAKE_CLOUD_EXPORT int BRAV_LoginUser(const char* account, const char* password, void* result)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    Record("BRAV_LoginUser(" + Text(account) + ")");
    return Login(kFakeDanale, password, result) ? 1 : 0;
}

// Serves one page: with 41 devices, (0,40) fills 40 entries and (40,40) fills 1. A start below
// zero or past the end fills none.
FAKE_CLOUD_EXPORT int BRAV_GetDeviceList(void* list, int start, int count)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    Record("BRAV_GetDeviceList(" + std::to_string(start) + "," + std::to_string(count) + ")");
    const std::vector<DanaleDeviceEntry>& devices = State().danale;
    int filled = 0;
    for (int index = start; index >= 0 && index < static_cast<int>(devices.size()) && filled < count; ++index)
        static_cast<DanaleDeviceEntry*>(list)[filled++] = devices[index];
    return filled;
}

FAKE_CLOUD_EXPORT int BRAV_LoginAliUser(const char* account, const char* password, void* result)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    Record("BRAV_LoginAliUser(" + Text(account) + ")");
    return Login(kFakeAli, password, result) ? 1 : 0;
}

// Copies the whole list at once. No size is passed, so the caller's buffer must have room for all
// scripted entries.
FAKE_CLOUD_EXPORT int BRAV_GetAliDeviceList(void* list)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    Record("BRAV_GetAliDeviceList()");
    std::copy(State().ali.begin(), State().ali.end(), static_cast<AliDeviceEntry*>(list));
    return static_cast<int>(State().ali.size());
}

// Writes the batch size and each id with its online value into one log line, such as
// BRAV_ZQ_GerDevState(2,A=1,B=0), from which tests read what was reported.
FAKE_CLOUD_EXPORT int BRAV_ZQ_GerDevState(void* states, int count)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    std::string call = "BRAV_ZQ_GerDevState(" + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        const CloudStateEntry& entry = static_cast<const CloudStateEntry*>(states)[i];
        // The length is bounded by the field, so an id that fills it without a terminator is still
        // read correctly.
        call += "," + std::string(entry.szCloudId, strnlen(entry.szCloudId, sizeof(entry.szCloudId))) + "=" +
                std::to_string(entry.nOnline);
    }
    Record(call + ")");
    return 0;
}

FAKE_CLOUD_EXPORT int BRAV_Registered(const char* account)
{
    return Answer("BRAV_Registered", "BRAV_Registered(" + Text(account) + ")");
}

FAKE_CLOUD_EXPORT int BRAV_UserRegCheck(const char* text1, const char* text2, const char* text3)
{
    return Answer("BRAV_UserRegCheck",
                  "BRAV_UserRegCheck(" + Text(text1) + "," + Text(text2) + "," + Text(text3) + ")");
}

FAKE_CLOUD_EXPORT int BRAV_ForgetPwd(const char* account)
{
    return Answer("BRAV_ForgetPwd", "BRAV_ForgetPwd(" + Text(account) + ")");
}

FAKE_CLOUD_EXPORT int BRAV_ForgetPwdCheck(const char* text1, const char* text2, const char* text3)
{
    return Answer("BRAV_ForgetPwdCheck",
                  "BRAV_ForgetPwdCheck(" + Text(text1) + "," + Text(text2) + "," + Text(text3) + ")");
}

FAKE_CLOUD_EXPORT int BRAV_AddDevice(const char* text1, const char* text2)
{
    return Answer("BRAV_AddDevice", "BRAV_AddDevice(" + Text(text1) + "," + Text(text2) + ")");
}

FAKE_CLOUD_EXPORT int BRAV_DecDevice(const char* device)
{
    return Answer("BRAV_DecDevice", "BRAV_DecDevice(" + Text(device) + ")");
}

FAKE_CLOUD_EXPORT int BRAV_DeviceEdit(const char* text1, const char* text2)
{
    return Answer("BRAV_DeviceEdit", "BRAV_DeviceEdit(" + Text(text1) + "," + Text(text2) + ")");
}

// The number is logged as the last argument, which lets a test check that it was passed through.
FAKE_CLOUD_EXPORT int BRAV_DeviceShare(const char* text1, const char* text2, const char* text3, int value)
{
    return Answer("BRAV_DeviceShare", "BRAV_DeviceShare(" + Text(text1) + "," + Text(text2) + "," + Text(text3) + "," +
                                          std::to_string(value) + ")");
}
