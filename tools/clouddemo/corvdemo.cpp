// corvdemo: calls libCorvaneGetUrl.so against the demo cloud (scripts/run-cloud-demo.sh) and
// prints what it returned; live then plays the device through libCorvanePullStream.so.
//   corvdemo [--account file] login | devices | live <iotId> [options] | records <iotId>
//   corvdemo [--account file] vod <iotId> <fileName> [options]   (a cloud recording from its list)
//   corvdemo record <folder/name.m3u8> [seconds]   (writes a demo recording as an HLS playlist)
//   corvdemo open <rtmp-url> [options]   (the stream puller alone, see CorvDemoStream.h)
//   corvdemo hls <m3u8-url> [options]    (a recording's HLS playlist, see CorvDemoStream.h)
//   corvdemo play <file> [--mp4 out.mp4] [--screenshot shot.png]   (the player alone, see CorvDemoPlay.h)
// The account file ("Key=Value" lines: AppKey, AppSecret, ApiBaseUrl, LoginId, Password)
// defaults to dist/CloudSim/account.ini of the build.

#include "CorvDemoPlay.h"
#include "CorvDemoStream.h"
#include "CorvaneGetUrl.h"
#include "FlvPublisher.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Cuts the value to size - 1 characters and ends it with a zero, so a long value can't run past
// its field. The size is that of the whole array, terminator included.
void Put(char* field, size_t size, const std::string& value)
{
    std::snprintf(field, size, "%s", value.c_str());
}

// The path is relative to the program, not to the working directory: /opt/demo/bin/corvdemo gives
// /opt/demo/bin/../dist/CloudSim/account.ini.
std::string DefaultAccountFile()
{
    char self[PATH_MAX] = {};
    // readlink adds no terminator, so the string is built from the returned length. If the link
    // can't be read, "./corvdemo" takes its place and the folder becomes the working directory.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string("./corvdemo");
    folder = folder.substr(0, folder.rfind('/'));
    return folder + "/../dist/CloudSim/account.ini";
}

// Fails only when the file can't be opened. Lines without "=" and unknown keys are passed over,
// and a missing key leaves its field as it was, which is zeroed by main.
bool LoadAccount(const std::string& path, CorvAuthRecord* auth)
{
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "corvdemo: cannot read %s (run scripts/run-cloud-demo.sh first)\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // Split at the first "=", so a value may contain more of them. Nothing is trimmed: blanks
        // around the sign become part of the key or the value.
        const std::string::size_type equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "AppKey")
            Put(auth->appKey, sizeof auth->appKey, value);
        else if (key == "AppSecret")
            Put(auth->appSecret, sizeof auth->appSecret, value);
        else if (key == "ApiBaseUrl")
            Put(auth->apiBaseUrl, sizeof auth->apiBaseUrl, value);
        else if (key == "LoginId")
            Put(auth->loginId, sizeof auth->loginId, value);
        else if (key == "Password")
            Put(auth->password, sizeof auth->password, value);
    }
    return true;
}

// Two steps on the same record, the second building on what the first stored there. Each
// overwrites the code, and success differs: 1 for the first, 200 for the second.
bool LogIn(CorvAuthRecord* auth)
{
    Corvane_GetOAToken(auth);
    std::printf("login: code %d%s%s\n", auth->code, auth->code == 1 ? "" : ", ", auth->code == 1 ? "" : auth->message);
    if (auth->code != 1)
        return false;
    Corvane_GetIotToken(auth);
    std::printf("session: code %d, identity %s\n", auth->code, auth->identityId);
    return auth->code == 200;
}

int Devices(const CorvAuthRecord& auth)
{
    auto list = std::make_unique<CorvDeviceListResult>();
    // Cleared first, so code and count read as 0 if the call leaves them alone; the other queries
    // here do the same.
    std::memset(list.get(), 0, sizeof *list);
    Corvane_GetDeviceList(&auth, list.get());
    std::printf("devices: code %d, count %d\n", list->code, list->count);
    // One buffer serves all gateways in turn.
    auto subDevices = std::make_unique<CorvDeviceListResult>();
    for (int i = 0; i < list->count; ++i) {
        const CorvDeviceItem& item = list->items[i];
        std::printf("  %-20s %-24s %-10s status %d\n", item.iotId, item.nickName, item.netType, item.status);
        if (std::strcmp(item.nodeType, "GATEWAY") != 0)
            continue;
        // Without this, a gateway whose query fails could show the devices of the one before it.
        std::memset(subDevices.get(), 0, sizeof *subDevices);
        Corvane_GetSubDeviceList(&auth, item.iotId, subDevices.get());
        for (int j = 0; j < subDevices->count && j < CORV_DEVICE_LIST_MAX; ++j) {
            const CorvDeviceItem& sub = subDevices->items[j];
            std::printf("    %-18s %-24s %-10s status %d\n", sub.iotId, sub.nickName, sub.netType, sub.status);
        }
    }
    // Only the main list decides the exit code; a failed sub-device query just prints nothing.
    return list->code == 200 ? 0 : 1;
}

// Asks for the live address and prints it. The address is not handed on: main then plays by device
// id, and uses this result only to stop before a window opens.
int Live(const CorvAuthRecord& auth, const char* iotId)
{
    auto result = std::make_unique<CorvLiveUrlResult>();
    std::memset(result.get(), 0, sizeof *result);
    Corvane_GetLiveUrl(&auth, iotId, result.get());
    std::printf("live: code %d\nrelay URL: %s\ntypes: %d\n", result->code, result->url, result->typeList);
    if (result->code != 200)
        std::printf("message: %s\n", result->message);
    return result->code == 200 ? 0 : 1;
}

// Takes seconds since 1970 and prints local time. The text has 19 characters, so the buffer has
// room to spare.
void PrintTime(const char* label, int32_t seconds)
{
    const std::time_t time = seconds;
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&time));
    std::printf("%s%s", label, text);
}

int Records(const CorvAuthRecord& auth, const char* iotId)
{
    const int32_t now = int32_t(std::time(nullptr));
    // Covers the last seven days up to now, 7 * 24 * 3600 = 604800 seconds.
    const CorvRecordQuery query{now - 7 * 24 * 3600, now, 0, 128};
    auto records = std::make_unique<CorvRecordListResult>();
    // Both sources fill the same kind of record, so one buffer and one print loop serve the cloud
    // and then the card. The codes are printed but don't change the exit code.
    for (const bool cloud : {true, false}) {
        std::memset(records.get(), 0, sizeof *records);
        if (cloud)
            Corvane_QueryCloudRecordList(&auth, iotId, &query, records.get());
        else
            Corvane_QueryRecordList(&auth, iotId, &query, records.get());
        std::printf("%s records: code %d, count %d\n", cloud ? "cloud" : "card", records->code, records->count);
        for (int i = 0; i < records->count; ++i) {
            PrintTime("  ", records->items[i].beginTime);
            PrintTime(" - ", records->items[i].endTime);
            std::printf("  type %d %s\n", records->items[i].type, records->items[i].fileName);
        }
    }
    return 0;
}

// Copies just the five account fields; the rest of the session stays zero. Put cuts a value if a
// session field is shorter than its source.
CorvSessionRecord SessionOf(const CorvAuthRecord& auth)
{
    CorvSessionRecord session{};
    Put(session.appKey, sizeof session.appKey, auth.appKey);
    Put(session.appSecret, sizeof session.appSecret, auth.appSecret);
    Put(session.apiBaseUrl, sizeof session.apiBaseUrl, auth.apiBaseUrl);
    Put(session.loginId, sizeof session.loginId, auth.loginId);
    Put(session.password, sizeof session.password, auth.password);
    return session;
}

// The cloud names the recording's playlist; the puller plays it as any HLS recording.
int CloudVod(const CorvAuthRecord& auth, const char* iotId, const char* fileName, int argc, char* argv[])
{
    CorvSessionRecord session = SessionOf(auth);
    Corv_Stream_Init();
    // The session must exist before the recording is looked up below, as that call gets only the
    // device id and file name.
    if (!Corv_Stream_CreateSessionByAuth(&session)) {
        std::printf("account session: refused, code %d, %s\n", session.code, session.message);
        return 1;
    }
    int code = 0;
    char url[2048] = {};
    // Delivers two results, a code and the playlist's URL; the URL is used only when the code is
    // 200.
    Corv_Stream_CloudVod(iotId, fileName, &code, url, sizeof url);
    std::printf("cloud VOD: code %d, URL %s\n", code, url);
    if (code != 200)
        return 1;
    // No session is passed because the playlist is opened by URL alone. As a result --talk is
    // refused for recordings.
    return CorvDemoStream(CorvDemoSource::Hls, url, nullptr, argc, argv);
}

// A moving pattern with a tone, one segment a second, as the demo cloud's recordings.
int Record(const std::string& playlist, int seconds)
{
    // "rec/cam.m3u8" splits into the folder "rec/" and the stem "cam", and the segments are named
    // rec/cam-%d.ts beside the playlist. Without a slash, npos + 1 wraps to 0 and the folder is
    // empty.
    const std::string folder = playlist.substr(0, playlist.rfind('/') + 1);
    const std::string stem = playlist.substr(folder.size(), playlist.rfind('.') - folder.size());
    FlvPublishSpec spec;
    // The length is given in frames, at the rate the spec already holds: 25 a second for 60
    // seconds would be 1500. Zero, negative or unreadable seconds count as 1.
    spec.frames = spec.fps * std::max(1, seconds);
    spec.width = 640;
    spec.height = 360;
    spec.format = "hls";
    spec.muxerOptions = {{"hls_time", "1"}, {"hls_playlist_type", "vod"},
                         {"hls_segment_filename", folder + stem + "-%d.ts"}};
    if (!FlvPublisher().Write(playlist, spec)) {
        std::fprintf(stderr, "corvdemo: cannot write %s\n", playlist.c_str());
        return 1;
    }
    std::printf("recording: %s, %d s\n", playlist.c_str(), seconds);
    return 0;
}

// Returns the exit code 2, so callers can print the text and leave in one statement.
int Usage()
{
    std::fprintf(stderr, "usage: corvdemo [--account file] login | devices | records <iotId>\n"
                         "       corvdemo [--account file] vod <iotId> <fileName> [--seek ms] [--screenshot shot.png] "
                         "[--snapshot shot.jpg] [--seconds N]\n"
                         "       corvdemo record <folder/name.m3u8> [seconds]\n"
                         "       corvdemo [--account file] live <iotId> [--talk] [--mp4 out.mp4] "
                         "[--screenshot shot.png] [--snapshot shot.jpg] [--seconds N]\n"
                         "       corvdemo open <rtmp-url> [--mp4 out.mp4] [--screenshot shot.png] [--snapshot shot.jpg] "
                         "[--seconds N]\n"
                         "       corvdemo hls <m3u8-url> [--seek ms] [--screenshot shot.png] [--snapshot shot.jpg] "
                         "[--seconds N]\n"
                         "       corvdemo play <file> [--mp4 out.mp4] [--screenshot shot.png]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // The four commands up to record need no account, so they run before the account file is
    // touched. They are matched only as the first argument; after --account they end in the usage
    // text. play keeps all its arguments, while open and hls take the target out first.
    if (argc > 1 && std::strcmp(argv[1], "play") == 0)
        return CorvDemoPlay(argc - 2, argv + 2);
    if (argc > 2 && std::strcmp(argv[1], "open") == 0)
        return CorvDemoStream(CorvDemoSource::Open, argv[2], nullptr, argc - 3, argv + 3);
    if (argc > 2 && std::strcmp(argv[1], "hls") == 0)
        return CorvDemoStream(CorvDemoSource::Hls, argv[2], nullptr, argc - 3, argv + 3);
    // Without a length the recording is 60 seconds long.
    if (argc > 2 && std::strcmp(argv[1], "record") == 0)
        return Record(argv[2], argc > 3 ? std::atoi(argv[3]) : 60);
    // Index of the command word: 1, or 3 after "--account file". Later positions are counted from
    // it.
    int next = 1;
    std::string accountFile = DefaultAccountFile();
    if (argc > 2 && std::strcmp(argv[1], "--account") == 0) {
        accountFile = argv[2];
        next = 3;
    }
    if (next >= argc)
        return Usage();
    const std::string command = argv[next];
    // Null when nothing follows the command; login and devices don't use it.
    const char* iotId = next + 1 < argc ? argv[next + 1] : nullptr;
    if ((command == "live" || command == "records") && iotId == nullptr)
        return Usage();
    // vod needs a device id and a file name, so this test also covers the id.
    if (command == "vod" && next + 2 >= argc)
        return Usage();
    // Unknown words are turned away before the login, so a typing error costs no request to the
    // cloud.
    if (command != "login" && command != "devices" && command != "live" && command != "records" && command != "vod")
        return Usage();

    CorvAuthRecord auth{};
    // The login runs only if the file was read. Every command from here on can count on both login
    // steps having succeeded.
    if (!LoadAccount(accountFile, &auth) || !LogIn(&auth))
        return 1;
    // Goes one step beyond the login: the application signs in with its key and secret alone, and
    // that result sets the exit code.
    if (command == "login") {
        CorvAepAuthRecord aep{};
        aep.appKey = auth.appKey;
        aep.appSecret = auth.appSecret;
        Corvane_AEPAuth(&aep);
        std::printf("application: code %d, product %s, device %s\n", aep.code, aep.productKey, aep.deviceName);
        return aep.code == 200 ? 0 : 1;
    }
    if (command == "devices")
        return Devices(auth);
    // Hands on what follows the file name. For "corvdemo vod ID FILE --seek 5000", argc is 6 and
    // next is 1, which leaves 2 arguments starting at argv[4].
    if (command == "vod")
        return CloudVod(auth, iotId, argv[next + 2], argc - next - 3, argv + next + 3);
    if (command == "live") {
        if (Live(auth, iotId) != 0)
            return 1;
        // Stays in this scope while the stream runs, as CorvDemoStream gets only a pointer to it.
        CorvSessionRecord session = SessionOf(auth);
        return CorvDemoStream(CorvDemoSource::Live, iotId, &session, argc - next - 2, argv + next + 2);
    }
    // Only records is left, because the other accepted commands have returned above.
    return Records(auth, iotId);
}
