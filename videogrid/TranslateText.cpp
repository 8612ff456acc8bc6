/*
 * Looks up display texts in one language file, loaded once for the whole process, and falls back
 * to the key itself.
 */
#include "TranslateText.h"

#include "CLangIniReader.h"

#include <memory>

namespace {
std::unique_ptr<CLangIniReader>& GridLanguageReader()
{
    // Stays null until a path is accepted; both functions below test it to tell whether a file was
    // set.
    static std::unique_ptr<CLangIniReader> reader;
    return reader;
}
} // namespace

bool SetGridLanguageFile(const QString& path)
{
    std::unique_ptr<CLangIniReader>& reader = GridLanguageReader();
    if (path.isEmpty() || reader)
        return false;
    reader = std::make_unique<CLangIniReader>(path);
    return true;
}

QString TranslateText(const QString& key)
{
    const std::unique_ptr<CLangIniReader>& reader = GridLanguageReader();
    if (!reader)
        return key;
    const QString value = reader->Get(QStringLiteral("String/") + key);
    return value.isEmpty() ? key : value;
}
