// The alarm pop-up after a motion alarm of the demo DVR: its four channels playing in the four
// cells, with the alarm's source, kind and time above them.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CAlarmLinkChannel.h"
#include "CAlarmVideoDlg.h"
#include "CGlobalContext.h"
#include "FatherTabWidget.h"

#include <QDeadlineTimer>
#include <QLabel>

namespace {

constexpr int kDemoDvr = 1;
constexpr int kCells = 4;
constexpr int kMotion = 1;
constexpr int kPlayLimit_ms = 15000;
// Pictures keep arriving after a cell turns live; this lets a few be drawn.
constexpr int kPictureSettle_ms = 1500;
// Longer than the gallery runs, so no cell closes while it is drawn.
constexpr int kStay_s = 600;

bool AllCounting()
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    for (int wnd = 0; wnd < kCells; ++wnd) {
        if (context->GetAlarmWndInfo(wnd)->m_nAlarmValue[0] == 0)
            return false;
    }
    return true;
}

QWidget* PoppedUp(PageGalleryHost& host)
{
    // The main window's own pop-up, as an alarm shows it; the gallery gets a picture of it, since
    // the pop-up and its playing cells belong to the window.
    auto* dialog = host.MainWindow()->findChild<CAlarmVideoDlg*>();
    if (!dialog)
        return nullptr;
    dialog->resize(1024, 768);
    dialog->show();
    CAlarmLinkChannel linkage(kMotion);
    linkage.Open = 1;
    linkage.WndCount = kCells;
    for (int channel = 0; channel < kCells; ++channel) {
        ALARMLINKITEM link;
        link.DevID = kDemoDvr;
        link.Channel = static_cast<int16_t>(channel);
        link.window = static_cast<int16_t>(channel);
        link.stayTime = kStay_s;
        link.Stream = 2;
        linkage.AddLink(link);
    }
    dialog->OnAlarm(0, kDemoDvr, 0, kMotion, &linkage);
    const QDeadlineTimer deadline(kPlayLimit_ms);
    while (!AllCounting() && !deadline.hasExpired())
        PageGalleryHost::RunEventsFor(50);
    PageGalleryHost::RunEventsFor(kPictureSettle_ms);
    auto* picture = new QLabel;
    picture->setPixmap(dialog->grab());
    dialog->hide();
    return picture;
}

} // namespace

REGISTER_GALLERY_PAGE("alarm_video_popup", QSize(1024, 768), true, PoppedUp);
