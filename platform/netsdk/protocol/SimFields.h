#pragma once

#include <map>
#include <string>

// The "key=value" lines of a control body. Keys are plain words; a value runs to the end of
// its line, so values must not hold line breaks (Set replaces them by spaces).
class SimFields
{
public:
    SimFields() = default;
    static SimFields Parse(const std::string& body);

    SimFields& Set(const std::string& key, const std::string& value);
    SimFields& Set(const std::string& key, long long value);

    // Binary values travel as base64.
    SimFields& SetData(const std::string& key, const std::string& bytes);
    std::string Data(const std::string& key) const;

    bool Has(const std::string& key) const { return m_values.count(key) != 0; }
    std::string Text(const std::string& key) const;
    // The value as a decimal integer; fallback when missing or not a whole number.
    long long Number(const std::string& key, long long fallback = 0) const;

    std::string Format() const;

private:
    std::map<std::string, std::string> m_values;
};
