/*
 * Converts the renderer setting between text and enum; each word RendererChoiceText returns is
 * read back as the same choice.
 */
#include "RendererChoice.h"

RendererChoice RendererChoiceFromText(const QString& text)
{
    // " GPU " becomes "gpu", while an empty text falls through to Auto.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("gpu"))
        return RendererChoice::Gpu;
    if (word == QLatin1String("software"))
        return RendererChoice::Software;
    return RendererChoice::Auto;
}

const char* RendererChoiceText(RendererChoice choice)
{
    switch (choice) {
    case RendererChoice::Gpu:
        return "gpu";
    case RendererChoice::Software:
        return "software";
    case RendererChoice::Auto:
        break;
    }
    return "auto";
}
