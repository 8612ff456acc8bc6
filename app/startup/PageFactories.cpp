#include "PageFactories.h"

#include "CGuiCenter.h"
#include "GuiThread.h"

void RegisterPageFactories()
{
    ASSERT_GUI_THREAD();
    // Each page folder adds its line here as it lands: CGuiCenter::SetPageFactory(kind, factory).
}
