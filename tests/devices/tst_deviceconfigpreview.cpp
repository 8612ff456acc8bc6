// The configuration page's preview against the device simulator: the screen's Start plays the
// channel in its own widget through the live-view module, the pictures move and carry the
// screen's frame counter, and Stop ends the playing.

#include "CDataCenter.h"
#include "CDeviceConfig.h"
#include "CGuiCenter.h"
#include "CSubRemoteCfg.h"
#include "DeviceRef.h"
#include "LivePageSimRig.h"

#include <QtTest>
#include <QtWidgets>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_deviceconfigpreview {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "one", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2}
  ]
})";

constexpr int kWait_ms = 20000;

template <class T>
T* Child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QLatin1String(name));
}

// Yellow pixels near the top left corner, where the screen draws its counter in yellow; the
// test pattern has a yellow bar of its own there, so only a rise over the plain picture counts.
int YellowPixels(const QImage& picture)
{
    const QImage corner = picture.copy(0, 0, 120, 30).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < corner.height(); ++y) {
        for (int x = 0; x < corner.width(); ++x) {
            const QColor colour = corner.pixelColor(x, y);
            count += colour.red() > 200 && colour.green() > 200 && colour.blue() < 80;
        }
    }
    return count;
}

bool HasPicture(const QImage& image)
{
    const QImage small = image.scaled(16, 16);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            if (small.pixel(x, y) != small.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class tst_DeviceConfigPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewPlaysWithTheCounterAndStops();

private:
    LivePageSimRig m_sim;
    CDeviceConfig* m_page = nullptr;
    int m_nDevice = 0;
};

void tst_DeviceConfigPreview::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, [](int) -> QWidget* { return new CDeviceConfig; });
    m_page = dynamic_cast<CDeviceConfig*>(CGuiCenter::GetInstance()->GetDeviceConfig());
    QVERIFY(m_page);
    m_page->resize(900, 600);
    m_page->show();
    m_nDevice = m_sim.AddDevice("sim", 1, "good");
    QVERIFY(m_nDevice > 0);
    const int devId = m_nDevice;
    QTRY_VERIFY_WITH_TIMEOUT(DeviceRef(CDataCenter::GetInstance()->GetDevice(devId))->LoginHandle != 0, kWait_ms);
    // The tree takes a device in once its login is announced, a little after the store has it.
    QTRY_VERIFY_WITH_TIMEOUT((m_page->SelectDevice(devId), m_page->Host()->BoundDevice() == devId), kWait_ms);
}

void tst_DeviceConfigPreview::cleanupTestCase()
{
    m_sim.Stop();
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, {});
}

void tst_DeviceConfigPreview::previewPlaysWithTheCounterAndStops()
{
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(2);
    QWidget* const target = Child<QWidget>(m_page, "previewTarget");
    QVERIFY(target);
    Child<QSpinBox>(m_page, "previewChannel")->setValue(1);

    // Without the counter first, for the plain picture's yellow.
    Child<QCheckBox>(m_page, "previewCounter")->setChecked(false);
    Child<QPushButton>(m_page, "btnPreviewStart")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.Draws(target), kWait_ms);
    QImage plain;
    QTRY_VERIFY_WITH_TIMEOUT(HasPicture(plain = target->grab().toImage()), kWait_ms);
    // The pictures reach the screen through the window's own repaints, not only through a grab,
    // which paints even a window whose screen updates are off and so stays black on screen. The
    // counter goes on once the renderer watches the window, so that it sees each paint first.
    {
        PaintCounter painted(target);
        QTRY_VERIFY2_WITH_TIMEOUT(painted.count >= 5, qPrintable(QString::number(painted.count)), kWait_ms);
        QVERIFY(target->updatesEnabled());
    }
    const int plainYellow = YellowPixels(plain);
    Child<QPushButton>(m_page, "btnPreviewStop")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim.Draws(target), kWait_ms);

    Child<QCheckBox>(m_page, "previewCounter")->setChecked(true);
    Child<QPushButton>(m_page, "btnPreviewStart")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.Draws(target), kWait_ms);
    QImage first;
    QTRY_VERIFY_WITH_TIMEOUT(YellowPixels(first = target->grab().toImage()) > plainYellow + 10, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(target->grab().toImage() != first, kWait_ms);
    const CPlayWndInfo* const wnd = m_sim.Context()->GetConfigWndInfo();
    QCOMPARE(wnd->m_nDevId, m_nDevice);
    QCOMPARE(wnd->m_nChannel, 1);

    Child<QPushButton>(m_page, "btnPreviewStop")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim.Draws(target), kWait_ms);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_IDLE));
}

QTEST_MAIN(tst_DeviceConfigPreview)
}  // namespace tst_deviceconfigpreview

#include "tst_deviceconfigpreview.moc"
