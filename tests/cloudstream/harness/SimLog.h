#pragma once

#include "CorvRequest.h"

#include <string>
#include <vector>

// Reading the simulator's request log (CloudSimProcess::Log).

// A text member, empty when absent.
std::string LogText(const cJSON* object, const char* name);
// A header a request carried, empty when absent.
std::string LogHeader(const cJSON* entry, const std::string& name);
// The header names a request carried, without the transport's Host and Content-Length.
std::vector<std::string> LogHeaderNames(const cJSON* entry);
// The entries of the log for one path, in order (owned by the log).
std::vector<const cJSON*> LogEntries(const cJSON* log, const std::string& path);
// The parsed body of an entry.
corv::JsonPtr LogBody(const cJSON* entry);
