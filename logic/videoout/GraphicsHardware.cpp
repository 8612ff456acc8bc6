/*
 * Judges the graphics hardware by the renderer name that a short-lived offscreen OpenGL context
 * reports, and keeps the verdict in a function-local static.
 */
#include "GraphicsHardware.h"

#include "GuiThread.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

// Mesa's software rasterisers, as their names appear in the OpenGL renderer string.
const char* const kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast"};

} // namespace

QString OpenGLRendererName()
{
    ASSERT_GUI_THREAD();
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return QString();
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    // Copied while the context is still current, as the driver owns the string.
    const QString text = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return text;
}

bool IsSoftwareRasteriser(const QString& renderer)
{
    for (const char* name : kSoftwareRasterisers) {
        // A substring is enough: "LLVMpipe (256 bits)" matches "llvmpipe".
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool DrawsOnGraphicsHardware()
{
    // The platform does not change while the process runs.
    static const bool s_hardware = [] {
        const QString renderer = OpenGLRendererName();
        // An empty name matches no rasteriser, so without the first test a failed context would
        // count as hardware.
        return !renderer.isEmpty() && !IsSoftwareRasteriser(renderer);
    }();
    return s_hardware;
}
