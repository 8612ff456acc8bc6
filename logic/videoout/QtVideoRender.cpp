#include "QtVideoRender.h"

#include "CRepaintBatch.h"
#include "GuiThread.h"

#include <QEvent>
#include <QPainter>

QtVideoRender::QtVideoRender(CRepaintBatch* repaintBatch)
    : CConvertingRender(false)
    , m_repaintBatch(repaintBatch)
{
    ASSERT_GUI_THREAD();
}

QtVideoRender::~QtVideoRender()
{
    ASSERT_GUI_THREAD();
    Release();
}

int QtVideoRender::Init(WId handle, QWidget* widget, int /*width*/, int /*height*/, bool isWidget)
{
    Release();
    QWidget* const window = isWidget ? widget : QWidget::find(handle);
    if (!window)
        return -1;
    if (window->thread() != thread())
        return -2;
    m_widget = window;
    StartConverting(QImage::Format_RGB32, window->size(), [this](const QImage&) { RequestRepaint(); });
    m_converter->SetVisible(window->isVisible() && !window->window()->isMinimized());
    window->installEventFilter(this);
    return 0;
}

int QtVideoRender::Release()
{
    StopConverting();
    // No picture asks for a repaint any more; one asked for is not served either.
    if (m_repaintBatch)
        m_repaintBatch->Forget(this);
    m_repaintPending = false;
    if (m_widget) {
        SetOpaque(false);
        m_widget->removeEventFilter(this);
        // Without the video the window shows its own content again.
        m_widget->update();
    }
    m_widget = nullptr;
    return 0;
}

int QtVideoRender::Redraw()
{
    if (!m_converter || m_converter->OutputSize().isEmpty())
        return -1;
    RequestRepaint();
    return 0;
}

void QtVideoRender::RequestRepaint()
{
    // One request waits at a time: pictures that come faster than the GUI thread paints would
    // otherwise each post an event for a paint that shows only the latest of them.
    if (m_repaintPending.exchange(true))
        return;
    if (m_repaintBatch) {
        m_repaintBatch->Request(this);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this]() { RepaintNow(); }, Qt::QueuedConnection);
}

void QtVideoRender::RepaintNow()
{
    m_repaintPending = false;
    if (m_widget)
        m_widget->update();
}

void QtVideoRender::SetOpaque(bool opaque)
{
    if (opaque == m_bOpaqueSet)
        return;
    if (opaque)
        m_bWindowOpaque = m_widget->testAttribute(Qt::WA_OpaquePaintEvent);
    m_widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque || m_bWindowOpaque);
    m_bOpaqueSet = opaque;
}

bool QtVideoRender::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget || !m_converter)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        const QImage picture = m_converter->Picture();
        if (picture.isNull())
            return false; // nothing shown yet: the window paints its own content
        SetOpaque(true);
        QPainter painter(m_widget);
        // The window may have been resized since this picture was converted.
        painter.drawImage(m_widget->rect(), picture);
        return true;
    }
    case QEvent::Resize:
        m_converter->SetOutputSize(m_widget->size());
        break;
    // Hidden by its page or its parent, or minimised (a spontaneous hide that leaves isVisible()
    // set): nothing is converted until it shows again, and the next picture is then drawn.
    case QEvent::Show:
    case QEvent::Hide:
        m_converter->SetVisible(event->type() == QEvent::Show);
        break;
    default:
        break;
    }
    return false;
}
