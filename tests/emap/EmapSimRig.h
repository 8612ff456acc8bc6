#pragma once

#include "CAlarmVideoDlg.h"
#include "CDataCenter.h"
#include "CEMapDlg.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "MapFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

// The e-map viewer in the main window of a live-page rig, over two maps (400 x 300) of simulator
// device 1: map 10002 holds its camera 3 at (50, 50), map 10003 its camera 0 at (300, 200) and
// its alarm input 0 at (100, 100). The alarm pop-up is there too: the device handler passes
// e-map alarms only while it exists. GUI thread.
class EmapSimRig
{
public:
    static constexpr int kGroundMap = 10002;
    static constexpr int kFirstMap = 10003;

    // Starts the simulator with the configuration (its device 1's password "good") and the window,
    // adds the device and waits up to wait_ms for its login, then writes the maps and loads them
    // into the viewer; false on any failure.
    bool Start(const QByteArray& simConfig, int wait_ms)
    {
        MainWindowParts parts;
        parts.alarmVideoDialog = [](QWidget* window) -> IAlarmVideoDialog* { return new CAlarmVideoDlg(window); };
        parts.emapDialog = [this](QWidget* window) -> IEMapDialog* {
            m_viewer = new CEMapDlg(window);
            return m_viewer;
        };
        if (!m_sim.Start(simConfig, parts) || !m_viewer)
            return false;
        m_devId = m_sim.AddDevice("dvr", 1, "good");
        const auto loggedIn = [this] {
            return CDataCenter::GetInstance()->GetDeviceStatus(m_devId) == DEVICE_LOGGED_IN;
        };
        if (m_devId == 0 || !QTest::qWaitFor(loggedIn, wait_ms) || !WriteMaps())
            return false;
        m_viewer->onUpdateMap();
        return View() && Camera(kGroundMap, 3) && Camera(kFirstMap, 0);
    }

    void Stop() { m_sim.Stop(); }

    LivePageSimRig& Sim() { return m_sim; }
    CEMapDlg* Viewer() const { return m_viewer; }
    CMapView* View() const { return m_viewer->view(); }
    int DeviceId() const { return m_devId; }
    int ShownId() const { return View()->currentScene() ? View()->currentScene()->mapId() : 0; }
    CMapLabelItem* Camera(int mapId, int channel) const
    {
        CMapScene* scene = View()->scenes().value(mapId);
        return scene ? static_cast<CMapLabelItem*>(scene->labels().value(MapLabelKey(m_devId, 1, channel))) : nullptr;
    }
    // Where a left click hits the label of the shown map.
    QPoint LabelPoint(const CMapLabelItem* label) const
    {
        return View()->mapFromScene(label->sceneBoundingRect().center());
    }

private:
    bool WriteMaps() const
    {
        if (!QDir().mkpath(MapsFolder()))
            return false;
        for (int id : {kGroundMap, kFirstMap}) {
            QImage plan(400, 300, QImage::Format_RGB32);
            plan.fill(QColor(230, 230, 220));
            if (!plan.save(MapsFolder() + QStringLiteral("map%1.png").arg(id)))
                return false;
        }
        const QString mapInfo = QStringLiteral(R"(<EMAPDATA>
  <GlobalID id="10003"/>
  <IMGINFO>
    <IMG id="10002" name="Ground" image="map10002.png" desc="" parentid="0"/>
    <IMG id="10003" name="First" image="map10003.png" desc="" parentid="0"/>
  </IMGINFO>
  <MAPINFO>
    <SCENE id="10002"><IDEV id="%1" channel="3" channelType="1" posx="50" posy="50"/></SCENE>
    <SCENE id="10003">
      <IDEV id="%1" channel="0" channelType="1" posx="300" posy="200"/>
      <IDEV id="%1" channel="0" channelType="0" posx="100" posy="100"/>
    </SCENE>
  </MAPINFO>
</EMAPDATA>
)")
                                    .arg(m_devId);
        QFile file(MapsFolder() + QStringLiteral("map.info"));
        const QByteArray text = mapInfo.toUtf8();
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    LivePageSimRig m_sim;
    CEMapDlg* m_viewer = nullptr;
    int m_devId = 0;
};
