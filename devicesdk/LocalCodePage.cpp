/*
 * Checks text for valid UTF-8 on its way to the device library and passes it back unchanged.
 */
#include "LocalCodePage.h"

#include <QStringDecoder>

namespace LocalCodePage {

bool FromUtf8(const std::string& utf8, std::string* local)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // The caller's string keeps its old content on failure.
    if (decoder.hasError())
        return false;
    *local = utf8;
    return true;
}

std::string ToUtf8(const std::string& local)
{
    return local;
}

} // namespace LocalCodePage
