#pragma once

#include "CorvCallBound.h"
#include "CorvHttps.h"
#include "CorvaneGetUrl.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>
#include <string>

namespace corv {

struct CorvJsonDeleter
{
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, CorvJsonDeleter>;

// The request envelope: "request" {apiVer ("1.0.2" when empty), iotToken when not empty},
// "params" when given (owned by the envelope from here on), a fresh 32-character "id" and
// "version" "1.0", printed in cJSON's formatted form.
std::string BuildRequestBody(cJSON* params, const std::string& iot_token, const std::string& api_ver);

// One signed JSON request to the record's API gateway: the envelope of params (always
// consumed), the signature, the post. Returns HttpsPost's result and writes "post error, ret=%d"
// when it is negative. With a call's bound, the transfer gets at most what is left of it, and
// none is made once it has run out (a time-out, -28). Runs on the caller's thread.
int PostApi(const CorvAuthRecord& auth, const char* path, const char* api_ver, cJSON* params, HttpAnswer* answer,
            const CorvCallBound* bound = nullptr);

// The answer's body parsed as JSON; null when it is none.
JsonPtr ParseAnswer(const HttpAnswer& answer);

// A params object holding "iotId" (empty for a null pointer).
cJSON* IotIdParams(const char* iotId);

// Reading answers: members by name without regard to case.
// A member holding a whole number within 32 bits; false (and *value untouched) for anything else:
// absent, text, a fraction ("code":1.9 is no code), or out of range.
bool ReadInt32(const cJSON* object, const char* name, int32_t* value);
// The "code" member, as ReadInt32 reads it.
bool ReadCode(const cJSON* object, int32_t* code);
// The code an answer gives: its HTTP status when that is not 2xx, whatever the body says (a body
// that claims success on an error status is not believed); else the "code" member of object.
// False when neither gives one.
bool AnswerCode(const HttpAnswer& answer, const cJSON* object, int32_t* code);
// Copies the named text member into field (cut to field_size - 1, zero-terminated) when present.
void CopyText(const cJSON* object, const char* name, char* field, size_t field_size);
// Clears the field, then copies as CopyText does; nothing happens when the member is absent.
void ReplaceText(const cJSON* object, const char* name, char* field, size_t field_size);
// The service's message: the named text member as ReplaceText copies it; for an answer with an
// HTTP error status and no such text, a line naming the status instead.
void ReplaceMessage(const HttpAnswer& answer, const cJSON* object, const char* name, char* field, size_t field_size);
// The named member when it is an object, else null.
const cJSON* ObjectMember(const cJSON* object, const char* name);
// A caller's text, or an empty one for a null pointer.
std::string TextOf(const char* text);
// A record's fixed text field, which a caller may have filled to the last byte.
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace corv
