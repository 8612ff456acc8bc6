// The map view's alarm display and camera video.

#include "CMapView.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CViewDialog.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "EmapVideo.h"
#include "LiveViewRight.h"
#include "MapFile.h"

#include <QCursor>
#include <QHideEvent>

#include <tinyxml2.h>

#include <climits>
#include <cstring>

namespace {

// Where the pop-up opens relative to the cursor.
constexpr QPoint kPopupOffset(-150, 5);

CMapLabelItem* LabelOf(const CMapScene* scene, int key)
{
    return scene ? static_cast<CMapLabelItem*>(const_cast<CMapScene*>(scene)->labels().value(key)) : nullptr;
}

} // namespace

CMapScene* CMapView::firstSceneHolding(int key) const
{
    // QMap keeps the maps in ascending id.
    for (CMapScene* scene : m_scenes) {
        if (scene->labels().contains(key))
            return scene;
    }
    return nullptr;
}

void CMapView::applyAlarm(CMapScene* scene, int key, bool started)
{
    CMapLabelItem* label = LabelOf(scene, key);
    if (!label)
        return;
    if (started)
        label->start();
    else
        label->stop();
    scene->countAlarm(started);
}

void CMapView::on_emapAlarm(ulong lDevId, int nChannel, int nType, int Status)
{
    if (nType == -1) {
        AllAlarmMiss(lDevId);
        return;
    }
    // Anything else would alias another device's or a picture's label.
    if ((nType != 0 && nType != 1) || nChannel < 0 || nChannel >= kMapChannelLimit || lDevId > INT_MAX / 1024)
        return;
    const int key = MapLabelKey(static_cast<int>(lDevId), nType, nChannel);
    const bool started = Status == 1;
    if (LabelOf(m_current, key)) {
        // The first alarm of the shown map frames its label.
        if (started && m_current->alarmCount() == 0) {
            m_framedKey = key;
            m_bFitPending = true;
            FrameAlarmedLabel();
        }
        applyAlarm(m_current, key, started);
        return;
    }
    CMapScene* holder = firstSceneHolding(key);
    // An end, or a start while the shown map has running alarms, acts where the label is and
    // leaves the operator's map in view.
    if (!started || (m_current && m_current->alarmCount() > 0)) {
        applyAlarm(holder, key, started);
        return;
    }
    if (!holder) {
        // No map shows the alarm: the view shows none rather than an unrelated one.
        setScene(nullptr);
        m_current = nullptr;
        return;
    }
    switchMapScene(holder, LabelOf(holder, key)->sceneBoundingRect().center());
    // The plan in view around the alarmed label, its labels readable, however small the viewer is.
    m_framedKey = key;
    m_bFitPending = true;
    FrameAlarmedLabel();
    applyAlarm(holder, key, true);
}

void CMapView::AllAlarmMiss(ulong lDevId)
{
    for (CMapScene* scene : m_scenes) {
        for (QGraphicsWidget* item : scene->labels()) {
            auto* label = static_cast<CMapLabelItem*>(item);
            if (label->kind() != CMapLabelItem::KindHotPoint && static_cast<ulong>(label->key() / 1024) == lDevId)
                label->stop();
        }
    }
}

void CMapView::openview(int index)
{
    // Device, channel and kind come from the label's element: a key cannot tell channels from
    // 256 up, nor devices above 1000 from other labels.
    CMapLabelItem* label = LabelOf(m_current, index);
    const tinyxml2::XMLElement* node = label ? label->getNode() : nullptr;
    if (!node || std::strcmp(node->Name(), "IDEV") != 0 || label->kind() != CMapLabelItem::KindCamera)
        return;
    const int deviceId = MapAttributeInt(node, "id");
    const int channel = MapAttributeInt(node, "channel");
    CGlobalContext* context = CGlobalContext::GetInstance();
    if (!GrantsLiveView(context->userChannelRights, MakeChannelKey(deviceId, channel)))
        return;
    CPlayWndInfo* wnd = m_wndIndex == 0 || m_wndIndex == 1 ? context->GetEmapWndInfo(m_wndIndex) : nullptr;
    if (wnd && wnd->m_nPlayState == PLAY_LIVE) {
        m_popup->hide();
        StopEmapVideo(*wnd);
    }
    if (index == m_lastKey) {
        m_lastKey = -1;
        return;
    }
    m_popup->move(QCursor::pos() + kPopupOffset);
    m_popup->show();
    m_lastKey = index;
    if (!wnd || wnd->m_nPlayState != PLAY_IDLE)
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    if (!device)
        return;
    wnd->SetWnd(m_popup, m_popup->winId());
    if (device->LoginHandle != 0)
        OpenEmapVideo(*wnd, m_wndIndex, deviceId, channel);
}

void CMapView::hideEvent(QHideEvent* event)
{
    QGraphicsView::hideEvent(event);
    // A window minimised hides its tool windows itself and shows them again.
    if (event->spontaneous())
        return;
    // The map closed, or its page left: its video goes with it, and a click on the label opens
    // it afresh.
    m_popup->slot_Closewindow();
    m_lastKey = -1;
}
