// The record plan page on both tabs, its week editor at the size of the record plan tab, and the
// day dialog, on the demo organisation's plan.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CRecordPlanWidget.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CTimeSect.h"

#include <QPushButton>

namespace {

CXmlBackupPeriodTimeManager* DemoWeek()
{
    return &CDataCenter::GetInstance()->GetBackupPeriodManager();
}

} // namespace

REGISTER_GALLERY_PAGE("record_plan_week", QSize(1000, 720), false,
                      [](PageGalleryHost&) -> QWidget* { return new CRecordTimeWidget(DemoWeek(), nullptr); });
REGISTER_GALLERY_PAGE("record_plan_day_tuesday", QSize(514, 331), false, [](PageGalleryHost&) -> QWidget* {
    const CRecordTimeWidget week(DemoWeek(), nullptr);
    auto* dialog = new CTimeSect(nullptr);
    dialog->SetSections(week.Row(2)->Periods());
    dialog->SetCurrentDay(2);
    return dialog;
});

// The whole page on each tab, with the demo devices logged in so the tree beside the demo plan's
// channel tiles lists their channels.
REGISTER_GALLERY_PAGE("record_plan_page_channels", QSize(1000, 640), true, [](PageGalleryHost&) -> QWidget* {
    return new CRecordPlanWidget(nullptr, CGlobalContext::GetInstance(), CDataCenter::GetInstance(), nullptr);
});
REGISTER_GALLERY_PAGE("record_plan_page_week", QSize(1000, 720), true, [](PageGalleryHost&) -> QWidget* {
    auto* page = new CRecordPlanWidget(nullptr, CGlobalContext::GetInstance(), CDataCenter::GetInstance(), nullptr);
    page->findChild<QPushButton*>(QStringLiteral("btnRecordPlan"))->click();
    return page;
});
