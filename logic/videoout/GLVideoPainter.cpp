#include "GLVideoPainter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QWindow>

#include <mutex>
#include <shared_mutex>

namespace {

const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
varying vec2 vTexCoord;
void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
    vTexCoord = texCoord;
}
)";

// BT.601 limited range, the matrix libswscale applies on the software path.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
void main()
{
    float y = 1.164383 * (texture2D(planeY, vTexCoord).r - 16.0 / 255.0);
    float u = texture2D(planeU, vTexCoord).r - 128.0 / 255.0;
    float v = texture2D(planeV, vTexCoord).r - 128.0 / 255.0;
    vec3 rgb = vec3(y + 1.596027 * v, y - 0.391762 * u - 0.812968 * v, y + 2.017232 * u);
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
)";

constexpr int kPositionAttribute = 0;
constexpr int kTexCoordAttribute = 1;

// Contexts are made and destroyed while no window draws: every window draws on a thread of its
// own, and a grid opened or closed at once makes or destroys dozens of contexts while the others
// draw, which the drivers do not all take (Mesa has brought the process down in a draw then).
// Windows draw alongside one another. A context to make or destroy goes first: sixteen windows
// drawing without pause would otherwise keep it waiting for ever.
class ContextLifeLock
{
public:
    static ContextLifeLock& Instance()
    {
        static ContextLifeLock s_lock;
        return s_lock;
    }
    // A draw.
    void lock_shared()
    {
        const std::lock_guard<std::mutex> turn(m_turn);
        m_drawing.lock_shared();
    }
    void unlock_shared() { m_drawing.unlock_shared(); }
    // A context made or destroyed: later draws wait from now on.
    void lock()
    {
        m_turn.lock();
        m_drawing.lock();
    }
    void unlock()
    {
        m_drawing.unlock();
        m_turn.unlock();
    }

private:
    std::mutex m_turn;
    std::shared_mutex m_drawing;
};

} // namespace

GLVideoPainter::GLVideoPainter(QWindow* window)
    : m_pWindow(window)
{
}

GLVideoPainter::~GLVideoPainter()
{
    Release();
}

void GLVideoPainter::MoveToThread(QThread* thread)
{
    if (m_context)
        m_context->moveToThread(thread);
}

int GLVideoPainter::Create()
{
    Release();
    const std::lock_guard<ContextLifeLock> alone(ContextLifeLock::Instance());
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(m_pWindow->requestedFormat());
    if (!m_context->create())
        return kNoContext;
    if (!m_context->makeCurrent(m_pWindow))
        return kNoSurface;
    const int result = CreateResources();
    m_context->doneCurrent();
    return result;
}

int GLVideoPainter::CreateResources()
{
    if (!QOpenGLShaderProgram::hasOpenGLShaderPrograms(m_context.get()) ||
        !m_context->functions()->hasOpenGLFeature(QOpenGLFunctions::NPOTTextures))
        return kMissingCapabilities;
    m_program = std::make_unique<QOpenGLShaderProgram>();
    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    m_program->bindAttributeLocation("position", kPositionAttribute);
    m_program->bindAttributeLocation("texCoord", kTexCoordAttribute);
    if (!m_program->link())
        return kNoResources;
    QOpenGLFunctions* gl = m_context->functions();
    gl->glGenTextures(3, m_textures);
    for (unsigned texture : m_textures) {
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_textureSize = QSize();
    return 0;
}

void GLVideoPainter::Release()
{
    if (!m_context)
        return;
    const std::lock_guard<ContextLifeLock> alone(ContextLifeLock::Instance());
    // Resources go with a current context; a lost one takes them with it.
    if (m_context->isValid() && m_context->makeCurrent(m_pWindow)) {
        m_context->functions()->glDeleteTextures(3, m_textures);
        m_program.reset();
        m_context->doneCurrent();
    }
    m_program.reset();
    m_context.reset();
    std::fill(std::begin(m_textures), std::end(m_textures), 0u);
    m_textureSize = QSize();
}

void GLVideoPainter::Upload(const I420Picture& picture)
{
    QOpenGLFunctions* gl = m_context->functions();
    const QSize size(picture.width, picture.height);
    const bool newSize = size != m_textureSize;
    const int widths[3] = {picture.width, I420Picture::ChromaWidth(picture.width),
                           I420Picture::ChromaWidth(picture.width)};
    const int heights[3] = {picture.height, I420Picture::ChromaHeight(picture.height),
                            I420Picture::ChromaHeight(picture.height)};
    const uchar* const planes[3] = {picture.y, picture.u, picture.v};
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int plane = 0; plane < 3; ++plane) {
        gl->glActiveTexture(GL_TEXTURE0 + plane);
        gl->glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        if (newSize)
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[plane], heights[plane], 0, GL_LUMINANCE,
                             GL_UNSIGNED_BYTE, planes[plane]);
        else
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, widths[plane], heights[plane], GL_LUMINANCE,
                                GL_UNSIGNED_BYTE, planes[plane]);
    }
    m_textureSize = size;
}

int GLVideoPainter::Draw(const I420Picture& picture, const VideoRect* source, const VideoOverlay& overlay,
                         QSize output)
{
    if (!picture.IsValid() || output.isEmpty())
        return 0;
    std::shared_lock<ContextLifeLock> drawing(ContextLifeLock::Instance());
    if (!m_context || !m_context->isValid() || !m_context->makeCurrent(m_pWindow)) {
        // Lost (a reset of the device or of the window's surface): made again for this picture,
        // once the other windows' draws are done.
        qWarning("Video context lost: made again");
        drawing.unlock();
        const int made = Create();
        drawing.lock();
        if (made != 0 || !m_context->makeCurrent(m_pWindow))
            return kNoContext;
    }
    QOpenGLFunctions* gl = m_context->functions();
    // Qt's paint engine leaves its own state behind: everything this draw relies on is set here.
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    const qreal ratio = m_pWindow->devicePixelRatio();
    gl->glViewport(0, 0, qRound(output.width() * ratio), qRound(output.height() * ratio));
    Upload(picture);

    const VideoRect part = VideoRect::ClippedSource(source, picture.width, picture.height);
    const GLfloat left = GLfloat(part.left) / picture.width;
    const GLfloat right = GLfloat(part.right) / picture.width;
    const GLfloat top = GLfloat(part.top) / picture.height;
    const GLfloat bottom = GLfloat(part.bottom) / picture.height;
    // A strip of two triangles over the whole output; texture rows run top down as the picture's.
    const GLfloat positions[] = {-1, 1, -1, -1, 1, 1, 1, -1};
    const GLfloat texCoords[] = {left, top, left, bottom, right, top, right, bottom};
    m_program->bind();
    m_program->setUniformValue("planeY", 0);
    m_program->setUniformValue("planeU", 1);
    m_program->setUniformValue("planeV", 2);
    m_program->enableAttributeArray(kPositionAttribute);
    m_program->enableAttributeArray(kTexCoordAttribute);
    m_program->setAttributeArray(kPositionAttribute, positions, 2);
    m_program->setAttributeArray(kTexCoordAttribute, texCoords, 2);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program->disableAttributeArray(kPositionAttribute);
    m_program->disableAttributeArray(kTexCoordAttribute);
    m_program->release();
    gl->glActiveTexture(GL_TEXTURE0);

    if (!overlay.IsEmpty()) {
        QOpenGLPaintDevice device(output * ratio);
        device.setDevicePixelRatio(ratio);
        QPainter painter(&device);
        overlay.Paint(painter);
    }
    m_context->swapBuffers(m_pWindow);
    return 0;
}
