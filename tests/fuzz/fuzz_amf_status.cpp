// The body of an RTMP server's AMF message (an "onStatus" invoke or an "onPlayStatus" data
// message), judged whole or not, and decodable or not, before librtmp may decode it, and read for
// its code as a stream unit reads it. A body judged decodable is decoded by librtmp too, as the
// receiving thread lets it: it must decode, and leave nothing behind once freed.
#include "AmfStatusMessage.h"
#include "FuzzCheck.h"

#include <librtmp/amf.h>

#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A body of its own, exactly as long as the message: a read past it is caught.
    const std::vector<uint8_t> body(data, data + size);
    const uint8_t* bytes = body.empty() ? nullptr : body.data();
    const bool whole = AmfBodyWhole(bytes, body.size());
    const bool decodable = AmfBodyDecodable(bytes, body.size());
    FUZZ_CHECK(!decodable || whole);
    for (const auto& [method, objectIndex] : {std::pair<const char*, int>{"onStatus", 3}, {"onPlayStatus", 1}}) {
        std::string code = "left over";
        const bool status = AmfStatusCode(bytes, body.size(), method, objectIndex, code);
        FUZZ_CHECK(status || code.empty());
        // Only a whole body is a status message.
        FUZZ_CHECK(!status || whole);
        FUZZ_CHECK(code.size() <= body.size());
    }
    if (decodable) {
        AMFObject object;
        const int decoded = AMF_Decode(&object, reinterpret_cast<const char*>(bytes), static_cast<int>(body.size()), FALSE);
        AMF_Reset(&object);
        FUZZ_CHECK(decoded >= 0);
    }
    return 0;
}
