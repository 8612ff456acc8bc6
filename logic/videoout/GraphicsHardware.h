#pragma once

#include <QString>

// Whether OpenGL draws on graphics hardware here. Without it Mesa draws in software (llvmpipe),
// which costs the processor more than the software renderer's own conversion and stretch does.

// The OpenGL renderer string of a context like the hardware renderer's; empty when none can be
// made. GUI thread.
QString OpenGLRendererName();
// Whether the renderer string names one of Mesa's software rasterisers.
bool IsSoftwareRasteriser(const QString& renderer);
// A context can be made and no software rasteriser draws it. Asked of the platform once per
// process, on the first call. GUI thread.
bool DrawsOnGraphicsHardware();
