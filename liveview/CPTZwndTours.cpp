// The PTZ panel's tour page: the tour list, starting and stopping a tour, and the tour editor.

#include "CPTZwnd.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CToollistdialog.h"
#include "DeviceRef.h"
#include "PtzPanelParts.h"

#include <QComboBox>

using namespace PtzPanelParts;

namespace {

constexpr int kTours = 8;

} // namespace

void CPTZwnd::BuildTourPage(QHBoxLayout* row)
{
    QWidget* const page = row->parentWidget();
    comTour = new QComboBox(page);
    comTour->setObjectName(QStringLiteral("comTour"));
    comTour->setMinimumHeight(23);
    comTour->setIconSize(QSize(1, 24));
    // The rows read "1" to "8", so a row's index is the tour number minus one.
    for (int number = 1; number <= kTours; ++number)
        comTour->addItem(RowIcon(), QString::number(number));
    btnTourstart = SmallButton("btnTourstart", page, QStringLiteral("LiveView.start"));
    btnTourstart->setCheckable(true);
    btnTourCruise = SmallButton("btnTourCruise", page, QStringLiteral("LiveView.Cruise config"));
    row->addWidget(comTour, 1);
    row->addWidget(btnTourstart);
    row->addWidget(btnTourCruise);
    row->addStretch();

    // Created without a parent, so Qt's parent ownership does not free it. The destroyed
    // connection below does that through deleteLater.
    m_pToolList = new CToollistdialog(m_nPage, nullptr);
    m_pToolList->resize(468, 387);
    m_pToolList->setModal(true);
    connect(this, &QObject::destroyed, m_pToolList, &QObject::deleteLater);
    connect(comTour, &QComboBox::currentIndexChanged, this, &CPTZwnd::comTourChanged);
    connect(m_pToolList, &CToollistdialog::sig_comTourIDChanged, this, &CPTZwnd::slot_comTourIDChanged);
    connect(m_pToolList, &CToollistdialog::sig_upTourname, this, &CPTZwnd::slot_upTourname);
    connect(btnTourstart, &QPushButton::clicked, this, &CPTZwnd::btnTourstart_click);
    connect(btnTourCruise, &QPushButton::clicked, this, &CPTZwnd::btnTourCruise_click);
}

// Turns the row into the tour number, so row 2 gives tour 3.
void CPTZwnd::comTourChanged(int index)
{
    m_nTourNo = index + 1;
}

void CPTZwnd::btnTourstart_click()
{
    // A checkable button has already toggled when clicked arrives, so isChecked() is the wanted
    // state, not the old one.
    const bool start = btnTourstart->isChecked();
    if (start)
        comFunlist->setEnabled(false);
    SyncFunctionLocks(true);
    SendFunction(14, start ? 0 : 1);
}

void CPTZwnd::btnTourCruise_click()
{
    m_pToolList->SetTourIndex(comTour->currentIndex());
    m_pToolList->SetTourName(NameFromItemText(comTour->currentText()));
    const CPlayWndInfo* const wnd = ActiveLiveWnd();
    if (!wnd || !HasPtzRight(wnd->m_nDevId, wnd->m_nChannel))
        return;
    // The reference is a temporary that ends with this test, so none is held while exec() runs the
    // dialog.
    if (!DeviceRef(CDataCenter::GetInstance()->GetDevice(wnd->m_nDevId)))
        return;
    m_pToolList->LoadChannel(wnd->m_nWndNo, wnd->m_nDevId, wnd->m_nChannel);
    m_pToolList->exec();
}

// The editor has moved to another tour; its name is looked up in this page's combo, which keeps
// the names.
void CPTZwnd::slot_comTourIDChanged(int index)
{
    m_pToolList->SetTourName(NameFromItemText(comTour->itemText(index)));
}

void CPTZwnd::slot_upTourname(int index, QString name)
{
    if (index < 0 || index >= comTour->count())
        return;
    // Selecting another row also runs comTourChanged, so m_nTourNo follows the renamed tour.
    comTour->setCurrentIndex(index);
    // Keeps the number in front of the name: index 2 with the name Gate gives "3 Gate".
    comTour->setItemText(index, QStringLiteral("%1 %2").arg(index + 1).arg(name));
}
