#include "CWndInfo.h"

#include "GLVideoRender.h"
#include "GraphicsHardware.h"
#include "I420Picture.h"
#include "QImageRender.h"
#include "QtVideoRender.h"
#include "WndEntry_t.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTime>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::unique_ptr<uchar[]> AllocateFrame(qint64 size)
{
    return std::unique_ptr<uchar[]>(new (std::nothrow) uchar[static_cast<size_t>(size)]);
}

std::unique_ptr<VideoRender> MakeSoftwareRender(int wndKind, CRepaintBatch* repaintBatch)
{
    if (wndKind == WND_KIND_EMAP)
        return std::make_unique<QImageRender>();
    return std::make_unique<QtVideoRender>(repaintBatch);
}

// The hardware renderer draws into a child of the window's native X11 window; other platforms
// (offscreen, minimal) show no such windows.
bool DrawsNativeWindows()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The renderer a window got, the setting that chose it and, when the setting's first choice
// could not be had, why: said in the log when it differs from the last window's, so that the
// windows of a grid, and hours of tours, add one line and no more. GUI thread.
void SayRenderer(const char* renderer, RendererChoice choice, const QString& whyNotHardware = QString())
{
    static QString s_lastSaid;
    QString said =
        QStringLiteral("%1 (%2 setting").arg(QLatin1String(renderer), QLatin1String(RendererChoiceText(choice)));
    if (!whyNotHardware.isEmpty())
        said += QStringLiteral(": ") + whyNotHardware;
    said += QLatin1Char(')');
    if (said == s_lastSaid)
        return;
    s_lastSaid = said;
    qInfo("Video renderer: %s", qPrintable(said));
}

QByteArray Now()
{
    return QTime::currentTime().toString("hh:mm:ss").toLatin1();
}

} // namespace

CWndInfo::CWndInfo(WndEntry_t* key, int pauseRedraw_ms, int renderRetry_ms, RendererChoice choice, QObject* parent,
                   CRepaintBatch* repaintBatch)
    : QObject(parent)
    , m_pKey(key)
    , m_nPauseRedraw_ms(pauseRedraw_ms)
    , m_rendererChoice(choice)
    , m_repaintBatch(repaintBatch)
{
    m_nFrameSize = static_cast<int>(I420Picture::FrameSize(m_nWidth, m_nHeight));
    m_pFrameBuffer = AllocateFrame(m_nFrameSize);
    m_renderRetry.setSingleShot(true);
    m_renderRetry.setInterval(renderRetry_ms);
    connect(&m_renderRetry, &QTimer::timeout, this, [this]() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_videoRender)
            CreateRender();
    });
    connect(this, &CWndInfo::sig_StartTimer, this, &CWndInfo::Slot_StartTimer);
    connect(this, &CWndInfo::sig_StopTimer, this, &CWndInfo::Slot_StopTimer);
}

CWndInfo::~CWndInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pFrameBuffer.reset();
    qDebug("delete m_videoRender");
    m_videoRender.reset();
}

void CWndInfo::Play()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_videoRender && !m_renderRetry.isActive())
            CreateRender();
    }
    m_nState = STATE_PLAYING;
}

std::unique_ptr<VideoRender> CWndInfo::CreateHardwareRender(QString* whyNot)
{
    if (m_rendererChoice == RendererChoice::Auto && !DrawsNativeWindows()) {
        *whyNot = QStringLiteral("the %1 platform shows no native windows").arg(QGuiApplication::platformName());
        return nullptr;
    }
    // Mesa drawing in software costs the processor more than the software renderer does, and
    // dozens of its contexts made and destroyed at once while others draw have brought the
    // process down.
    if (m_rendererChoice == RendererChoice::Auto && !DrawsOnGraphicsHardware()) {
        *whyNot = QStringLiteral("OpenGL here draws without graphics hardware");
        return nullptr;
    }
    auto render = std::make_unique<GLVideoRender>();
    const int result = render->Init(0, m_pKey->window, m_nWidth, m_nHeight, true);
    if (result != 0) {
        *whyNot = QStringLiteral("no graphics context for the window (code %1)").arg(result);
        return nullptr;
    }
    return render;
}

void CWndInfo::CreateRender()
{
    std::unique_ptr<VideoRender> render;
    if (m_rendererChoice != RendererChoice::Software) {
        QString whyNot;
        render = CreateHardwareRender(&whyNot);
        if (render) {
            SayRenderer("hardware", m_rendererChoice);
            m_videoRender = std::move(render);
            return;
        }
        if (m_rendererChoice == RendererChoice::Gpu) {
            // Forced: the hardware renderer is tried again later, never replaced.
            SayRenderer("none yet", m_rendererChoice, whyNot);
            m_renderRetry.start();
            return;
        }
        SayRenderer("software", m_rendererChoice, whyNot);
    } else {
        SayRenderer("software", m_rendererChoice);
    }
    render = MakeSoftwareRender(m_pKey->kind, m_repaintBatch);
    if (render->Init(0, m_pKey->window, m_nWidth, m_nHeight, true) != 0) {
        // Tried again later by the timer: waiting here would freeze the GUI thread.
        qDebug("%s", Now().constData());
        qDebug("1");
        m_renderRetry.start();
        return;
    }
    qDebug("%s", Now().constData());
    m_videoRender = std::move(render);
}

void CWndInfo::StopDrawing()
{
    m_renderRetry.stop();
    Slot_StopTimer();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nState = STATE_STOPPED;
    m_videoRender.reset();
}

bool CWndInfo::HasFrameSize(int width, int height) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return width == m_nWidth && height == m_nHeight;
}

bool CWndInfo::InputFrame(const uchar* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFrameBuffer && data && length > 0)
        std::memcpy(m_pFrameBuffer.get(), data, static_cast<size_t>(std::min(length, m_nFrameSize)));
    return RenderLocked(data, length);
}

bool CWndInfo::RenderLocked(const uchar* data, int length)
{
    if (!m_videoRender)
        return false;
    const int state = m_nState;
    if (state == STATE_STOPPED || !data || (state == STATE_PLAYING && length < 1))
        return true;
    // A paused or stopped window keeps its geometry while the stream's changes; a shorter
    // picture than that geometry needs would be read past its end.
    if (length < m_nFrameSize)
        return true;
    const I420Picture picture = I420Picture::FromPacked(data, m_nWidth, m_nHeight);
    m_videoRender->Render(picture.y, picture.u, picture.v, m_nWidth, m_nHeight, RegionInForce() ? &m_region : nullptr);
    return true;
}

int CWndInfo::Resize(int width, int height)
{
    const qint64 frameSize = I420Picture::FrameSize(width, height);
    if (frameSize < 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nWidth = width;
    m_nHeight = height;
    m_nFrameSize = static_cast<int>(frameSize);
    m_pFrameBuffer.reset();
    m_pFrameBuffer = AllocateFrame(frameSize);
    return m_pFrameBuffer ? 0 : -1;
}

void CWndInfo::SetRegion(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_videoRender)
        return;
    int outputWidth = 0;
    int outputHeight = 0;
    m_videoRender->GetVideoSize(&outputWidth, &outputHeight);
    if (RegionInForce()) {
        m_region = VideoRect();
        return;
    }
    if (outputWidth <= 0 || outputHeight <= 0)
        return; // no output area to scale the points from
    m_region.left = static_cast<int>(qint64(x1) * m_nWidth / outputWidth);
    m_region.right = static_cast<int>(qint64(x2) * m_nWidth / outputWidth);
    m_region.top = static_cast<int>(qint64(y1) * m_nHeight / outputHeight);
    m_region.bottom = static_cast<int>(qint64(y2) * m_nHeight / outputHeight);
}

void CWndInfo::ClearRegion()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region = VideoRect();
}

void CWndInfo::DrawRect(bool bDraw, int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_videoRender)
        return;
    qDebug("2bDraw: %d", bDraw);
    m_videoRender->SetDrawRect(bDraw, x1, y1, x2, y2);
}

void CWndInfo::SetDrawBack(VideoDrawCallback drawback, long lUser)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_videoRender)
        m_videoRender->SetDrawCallback(drawback, lUser);
}

void CWndInfo::Slot_StartTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nTimerId == 0)
        m_nTimerId = startTimer(m_nPauseRedraw_ms);
}

void CWndInfo::Slot_StopTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nTimerId != 0)
        killTimer(m_nTimerId);
    m_nTimerId = 0;
}

void CWndInfo::timerEvent(QTimerEvent* event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (event->timerId() != m_nTimerId || !m_pFrameBuffer)
        return;
    RenderLocked(m_pFrameBuffer.get(), m_nFrameSize);
}
