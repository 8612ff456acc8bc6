// The live-view page's layout saved as a view.

#include "CLiveViewWidget.h"

#include "CGlobalContext.h"
#include "CSaveViewDialog.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"
#include "VIEWINFO.h"
#include "WndKind.h"
#include "XMLViewInfo.h"

// Stores the page's layout under the group and name asked for in a modal dialog; a cancelled
// dialog stores nothing. The split, held within 0 to 75, limits which windows are looked at, and
// the update signal goes out only after the view has been added.
void CLiveViewWidget::SaveView()
{
    ASSERT_GUI_THREAD();
    CSaveViewDialog dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int shown = qBound(0, CGlobalContext::GetInstance()->m_nLiveSplit, int(WINDOWS));
    VIEWINFO view;
    view.Groudid = dialog.m_strGroupID;
    view.Name = dialog.m_strViewName;
    view.ScreenNumber = QString::number(shown);
    for (int index = 0; index < shown; ++index) {
        const CPlayWndInfo* const wnd = WndInfo(index);
        if (!wnd || wnd->m_nWndKind != WND_KIND_LIVE)
            continue;
        // The entry keeps the window's own index, so a skipped window leaves a gap instead of
        // shifting those after it.
        VIEWWNDINFO entry;
        entry.WndNo = QString::number(index);
        entry.RealPlayType = QString::number(wnd->m_nStreamType);
        entry.DevID = QString::number(wnd->m_nDevId);
        entry.ChannelNo = QString::number(wnd->m_nChannel);
        entry.PlayStatus = QString::number(wnd->m_bOpened);
        entry.ShowType = QStringLiteral("0");
        entry.NerverFocus = QString::number(wnd->m_nOpenArg);
        view.WndList << entry;
    }
    XMLViewInfo::AddView(view);
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        window->EmitUpdateView();
}
