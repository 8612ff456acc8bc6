// The alarm pop-up on a 1024 x 768 screen beside the e-map viewer: it takes the place it is given
// and every control and shown cell lies inside it, clear of the map.

#include "AlarmVideoFixture.h"

#include "AlarmWindowPlacement.h"
#include "CMosaiq.h"

#include <QCheckBox>
#include <QLabel>

namespace {

const QRect kScreen(0, 0, 1024, 768);
// The e-map viewer opens at the pop-up's size; its layout lets it shrink this far.
const QSize kMapSize(1024, 768);
constexpr int kMapMinWidth_px = 266;

} // namespace

class tst_AlarmVideoFit : public QObject
{
    Q_OBJECT
private slots:
    void controlsLieInsideBesideTheMap();
};

void tst_AlarmVideoFit::controlsLieInsideBesideTheMap()
{
    AlarmVideoFixture fixture;
    CAlarmVideoDlg& dialog = fixture.Dialog();
    const int minWidth = qMax(dialog.minimumWidth(), dialog.minimumSizeHint().width());
    const AlarmWindowPlacement placement =
        AlarmWindowPlacement::SideBySide(kScreen, dialog.size(), kMapSize, minWidth, kMapMinWidth_px);
    QVERIFY(kScreen.contains(placement.video));
    QVERIFY(kScreen.contains(placement.map));

    dialog.setGeometry(placement.video);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.geometry(), placement.video, 10000);

    QList<QWidget*> controls{dialog.AlarmSourceLabel(), dialog.AlarmTypeLabel(), dialog.AlarmTimeLabel(),
                             dialog.StopRefreshBox(), dialog.StopPopupBox()};
    for (int wnd = 0; wnd < CAlarmVideoDlg::CELLS_SHOWN_AT_START; ++wnd)
        controls << static_cast<QWidget*>(dialog.Grid()->GetHWND(wnd));
    for (QWidget* control : controls) {
        QVERIFY(control);
        QTRY_VERIFY_WITH_TIMEOUT(control->isVisible(), 10000);
        const QRect at(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(placement.video.contains(at), qPrintable(control->objectName()));
        QVERIFY2(!placement.map.intersects(at), qPrintable(control->objectName()));
    }
}

QTEST_MAIN(tst_AlarmVideoFit)
#include "tst_alarmvideofit.moc"
