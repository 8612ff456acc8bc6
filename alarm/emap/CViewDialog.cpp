/*
 * Shows live pictures in a frameless tool window and ends the video when the user closes it from
 * the menu or the widget is destroyed. Both ways find the window record through m_wndIndex and
 * stop it only in the PLAY_LIVE state. The destructor also unbinds the record from the pop-up.
 */
#include "CViewDialog.h"

#include "CDecodeChannel.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "EmapVideo.h"
#include "GuiThread.h"
#include "SkinStyleSheet.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CViewDialog::CViewDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CViewDialog"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("CViewDialog"));
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString sheet =
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/dialogsheet.qss"), context->m_strSkinPath);
    // The rules of the client's framed dialogs apply to it.
    setObjectName(QStringLiteral("CTitleDialog"));
    setStyleSheet(sheet);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

CViewDialog::~CViewDialog()
{
    ASSERT_GUI_THREAD();
    // Now, before the widget is gone, rather than when the logic gets to the stop.
    CDecodeChannel::DetachEverywhere(this);
    CGlobalContext* context = CGlobalContext::GetInstance();
    CPlayWndInfo* wnd = context->GetEmapWndInfo(m_wndIndex);
    // A record that is missing or now points to another window is left as it is, so that window's
    // video goes on.
    if (!wnd || wnd->m_pWnd != this)
        return;
    if (wnd->m_nPlayState == PLAY_LIVE)
        StopEmapVideo(*wnd);
    // The record outlives the pop-up; it must not lead anyone to it.
    context->SetEmapWnd(nullptr, 0, m_wndIndex);
}

void CViewDialog::slot_ImageChange(QImage image)
{
    m_image = image;
    update();
}

void CViewDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
}

void CViewDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_startPos = pos();
        // Moves are measured from the press, not from the last event, so rounding or lost events
        // add no drift: window at x 300, press at 500, mouse at 520 puts it at 320.
        m_startGlobalPos = event->globalPosition().toPoint();
        return;
    }
    QMenu menu(this);
    connect(menu.addAction(TranslateKey(QStringLiteral("Emap.close"))), &QAction::triggered, this,
            &CViewDialog::slot_Closewindow);
    // exec blocks until the menu closes, which lets the menu live on the stack; the chosen action
    // runs slot_Closewindow before it returns.
    menu.exec(event->globalPosition().toPoint());
}

void CViewDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(m_startPos + (event->globalPosition().toPoint() - m_startGlobalPos));
}

void CViewDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

// The window closes even when no record is found or nothing plays.
void CViewDialog::slot_Closewindow()
{
    CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetEmapWndInfo(m_wndIndex);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE)
        StopEmapVideo(*wnd);
    close();
}
