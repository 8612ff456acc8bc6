// The record plan's week editor, at the size of the record plan tab, and its day dialog, on the
// demo organisation's week.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CTimeSect.h"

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
