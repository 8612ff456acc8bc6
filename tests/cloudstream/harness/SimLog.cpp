/*
 * Looks things up in the simulator's parsed request log: LogEntries selects the requests for a
 * path, and the other functions take a text, the headers or the body out of one entry. LogEntries
 * returns pointers into the log, so the log must outlive them.
 */
#include "SimLog.h"

std::string LogText(const cJSON* object, const char* name)
{
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(object, name);
    return cJSON_IsString(member) ? member->valuestring : "";
}

std::string LogHeader(const cJSON* entry, const std::string& name)
{
    const cJSON* header = nullptr;
    cJSON_ArrayForEach(header, cJSON_GetObjectItemCaseSensitive(entry, "headers"))
    {
        // A header is a pair of name and value in an array. Names are compared with case, and the
        // first match wins.
        if (name == cJSON_GetArrayItem(header, 0)->valuestring)
            return cJSON_GetArrayItem(header, 1)->valuestring;
    }
    return std::string();
}

std::vector<std::string> LogHeaderNames(const cJSON* entry)
{
    std::vector<std::string> names;
    const cJSON* header = nullptr;
    cJSON_ArrayForEach(header, cJSON_GetObjectItemCaseSensitive(entry, "headers"))
    {
        const std::string name = cJSON_GetArrayItem(header, 0)->valuestring;
        // These two are left out; the other names keep the log's order and any repeats.
        if (name != "Host" && name != "Content-Length")
            names.push_back(name);
    }
    return names;
}

std::vector<const cJSON*> LogEntries(const cJSON* log, const std::string& path)
{
    std::vector<const cJSON*> entries;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, log)
    {
        if (LogText(entry, "path") == path)
            entries.push_back(entry);
    }
    return entries;
}

corv::JsonPtr LogBody(const cJSON* entry)
{
    // A missing or invalid body gives a null pointer, so check it before use.
    return corv::JsonPtr(cJSON_Parse(LogText(entry, "body").c_str()));
}
