/*
 * Reads and writes a text body of key=value lines through one sorted map. Parse fills the map from
 * received text, and Text, Number and Data look values up in it. For sending, Set and SetData fill
 * the map, returning the object so that calls can be chained, and Format writes it out. A missing
 * key gives an empty text or the caller's fallback, not an error.
 */
#include "SimFields.h"

#include <QByteArray>
#include <cerrno>
#include <cstdlib>

SimFields SimFields::Parse(const std::string& body)
{
    SimFields fields;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string line = body.substr(start, end - start);
        const size_t equals = line.find('=');
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". Lines without
        // '=' or with an empty key are skipped, and a repeated key keeps its last value.
        if (equals != std::string::npos && equals > 0)
            fields.m_values[line.substr(0, equals)] = line.substr(equals + 1);
        // After a last line without a newline this is body.size() + 1, which ends the loop.
        start = end + 1;
    }
    return fields;
}

SimFields& SimFields::Set(const std::string& key, const std::string& value)
{
    std::string clean = value;
    for (char& c : clean) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    m_values[key] = clean;
    return *this;
}

SimFields& SimFields::Set(const std::string& key, long long value)
{
    return Set(key, std::to_string(value));
}

std::string SimFields::Text(const std::string& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

long long SimFields::Number(const std::string& key, long long fallback) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end() || it->second.empty())
        return fallback;
    char* end = nullptr;
    // strtoll does not clear errno on success, so an old error would look like an overflow.
    errno = 0;
    const long long value = std::strtoll(it->second.c_str(), &end, 10);
    // "12x" stops at the 'x' and gives the fallback, as does a number too large for long long.
    if (errno != 0 || end == nullptr || *end != '\0')
        return fallback;
    return value;
}

std::string SimFields::Format() const
{
    std::string body;
    for (const auto& [key, value] : m_values)
        body += key + "=" + value + "\n";
    return body;
}

SimFields& SimFields::SetData(const std::string& key, const std::string& bytes)
{
    const QByteArray encoded = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    // toBase64 puts in no line breaks, so the value can skip the cleaning in Set.
    m_values[key] = encoded.toStdString();
    return *this;
}

std::string SimFields::Data(const std::string& key) const
{
    const std::string encoded = Text(key);
    return QByteArray::fromBase64(QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size()))).toStdString();
}
