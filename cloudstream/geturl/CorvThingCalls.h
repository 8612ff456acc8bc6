#pragma once

#include "CorvHttps.h"
#include "CorvaneGetUrl.h"

#include <cjson/cJSON.h>

namespace corv {

// The device service call behind Corvane_ThingService: "identifier" with args (consumed) for the
// device. Returns PostApi's result; the answer as it came. Runs on the caller's thread.
int InvokeService(const CorvAuthRecord& auth, const char* iotId, const char* identifier, cJSON* args,
                  HttpAnswer* answer);

} // namespace corv
