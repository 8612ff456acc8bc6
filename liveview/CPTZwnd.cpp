#include "CPTZwnd.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMousePtz = 1;

} // namespace

CPTZwnd::CPTZwnd(int nPage, QWidget* parent)
    : QWidget(parent)
    , m_nPage(nPage)
{
    setObjectName(QStringLiteral("CPTZwnd"));
    auto* layout = new QVBoxLayout(this);
    btnMouse = new QPushButton(this);
    btnMouse->setObjectName(QStringLiteral("btnMouse"));
    btnMouse->setFixedSize(18, 18);
    btnMouse->setCheckable(true);
    btnMouse->setToolTip(TranslateKey(QStringLiteral("LiveView.Mouse Simulator")));
    layout->addWidget(btnMouse, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    connect(btnMouse, &QPushButton::clicked, this, &CPTZwnd::sig_btnMouse);
}

void CPTZwnd::UpdatePtzStatus(int nWnd)
{
    m_nWnd = nWnd;
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, nWnd);
    const bool live = wnd && wnd->m_nPlayState == PLAY_LIVE;
    btnMouse->setEnabled(live);
    btnMouse->setChecked(live && wnd->m_nFunctionMode == kMousePtz);
}

void CPTZwnd::ToggleMouseButton()
{
    btnMouse->setChecked(!btnMouse->isChecked());
}
