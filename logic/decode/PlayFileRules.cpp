#include "PlayFileRules.h"

#include <QFile>

#include <climits>
#include <cstdlib>

namespace PlayFileRules {

namespace {

// The text after the last dot, when that dot is not the path's first character.
QByteArray ExtensionOf(const QByteArray& path)
{
    const qsizetype dot = path.lastIndexOf('.');
    return dot > 0 ? path.mid(dot + 1) : QByteArray();
}

// The decimal number the text starts with, as the C library reads it; 0 when none.
int LeadingNumber(const QByteArray& text)
{
    const long number = std::strtol(text.constData(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

} // namespace

int NetFactoryOfFile(const QByteArray& path)
{
    const QByteArray extension = ExtensionOf(path);
    if (extension == "avi" || extension == "mp4")
        return 0;
    const QByteArray fileName = path.mid(path.lastIndexOf('/') + 1);
    return LeadingNumber(fileName);
}

bool IsOwnStreamFile(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.exists() || file.size() <= kOwnFileHeader_bytes || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(5) == "264DV";
}

} // namespace PlayFileRules
