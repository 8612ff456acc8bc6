/*
 * Registers how the tour-task, live-view and devices pages are built; each page is created only
 * when its factory is called.
 */
#include "PageFactories.h"

#include "CDataCenter.h"
#include "CDevicesWidget.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CTourTaskWidget.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"

void RegisterPageFactories()
{
    ASSERT_GUI_THREAD();
    // Each page folder adds its line here as it lands: CGuiCenter::SetPageFactory(kind, factory).
    CGuiCenter::SetPageFactory(TAB_TOURTASK, [](int) -> QWidget* {
        return new CTourTaskWidget(nullptr, CDataCenter::GetInstance(), [] {
            // The window is looked up at each call rather than captured, so the callback does
            // nothing while no window exists.
            if (FatherTabWidget* window = FatherTabWidget::Instance())
                window->EmitUpdateCmbTourPlan();
        });
    });
    CGuiCenter::SetPageFactory(TAB_LIVEVIEW, [](int slot) -> QWidget* { return new CLiveViewWidget(slot); });
    CGuiCenter::SetPageFactory(TAB_DEVICES, [](int) -> QWidget* { return new CDevicesWidget; });
}
