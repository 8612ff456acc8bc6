#pragma once

#include <QString>

// Which renderer draws the video windows: Config.ini's [Video] Renderer, "auto" when absent.
enum class RendererChoice {
    Auto,     // the hardware renderer where OpenGL draws on graphics hardware, else the software one
    Gpu,      // the hardware renderer only, retried while it cannot be made
    Software, // the software renderer only
};

inline const char* const kVideoSection = "Video";
inline const char* const kRendererKey = "Renderer";

// "auto", "gpu" or "software" (any case); anything else is Auto.
RendererChoice RendererChoiceFromText(const QString& text);
const char* RendererChoiceText(RendererChoice choice);
