// The body of an RTMP server's status message (an "onStatus" invoke or an "onPlayStatus" data
// message), read for its code as a stream unit reads it.
#include "FuzzCheck.h"
#include "RtmpStatusCode.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A body of its own, exactly as long as the message: a read past it is caught.
    const std::vector<char> body(data, data + size);
    const char* bytes = body.empty() ? nullptr : body.data();
    std::string code = "left over";
    if (!RtmpStatusCode(bytes, static_cast<uint32_t>(body.size()), "onStatus", 3, code))
        FUZZ_CHECK(code.empty());
    FUZZ_CHECK(code.size() <= body.size());
    if (!RtmpStatusCode(bytes, static_cast<uint32_t>(body.size()), "onPlayStatus", 1, code))
        FUZZ_CHECK(code.empty());
    FUZZ_CHECK(code.size() <= body.size());
    return 0;
}
