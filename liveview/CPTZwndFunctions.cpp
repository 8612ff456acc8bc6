// The PTZ panel's pan, scan, pattern and auxiliary-output pages, the function commands and the
// controls a running function locks.

#include "CPTZwnd.h"

#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "InformationBox.h"
#include "PtzPanelParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace PtzPanelParts;

namespace {

constexpr int kPatterns = 5;
// Longer numbers would not fit the command's integer.
constexpr int kAuxNumberMax_digits = 9;

} // namespace

// Both rows must already sit on their pages, because the buttons take parentWidget() of the row as
// parent. The tool tips of btnPanstart and btnScanstart change with their state and come from
// SyncFunctionLocks.
void CPTZwnd::BuildPanScanPages(QHBoxLayout* panRow, QHBoxLayout* scanRow)
{
    QWidget* const panPage = panRow->parentWidget();
    btnPanstart = SmallButton("btnPanstart", panPage);
    panRow->addWidget(btnPanstart);
    panRow->addStretch();

    QWidget* const scanPage = scanRow->parentWidget();
    btnScanleft = SmallButton("btnScanleft", scanPage, QStringLiteral("LiveView.Set left"));
    btnScanright = SmallButton("btnScanright", scanPage, QStringLiteral("LiveView.Set right"));
    btnScanstart = SmallButton("btnScanstart", scanPage);
    for (QPushButton* button : {btnScanleft, btnScanright, btnScanstart}) {
        button->setCheckable(true);
        scanRow->addWidget(button);
    }
    scanRow->addStretch();
    btnPanstart->setCheckable(true);

    // A checkable button flips before it emits clicked, so the slots read isChecked() as the state
    // the user asks for. setChecked() does not emit clicked, so ShowRunning can change the toggles
    // without sending a command.
    connect(btnPanstart, &QPushButton::clicked, this, &CPTZwnd::btnPanstart_click);
    connect(btnScanleft, &QPushButton::clicked, this, &CPTZwnd::btnScanleft_click);
    connect(btnScanright, &QPushButton::clicked, this, &CPTZwnd::btnScanright_click);
    connect(btnScanstart, &QPushButton::clicked, this, &CPTZwnd::btnScanstart_click);
}

// patternRow must already belong to its page, whose widget becomes the parent here, while auxPage
// gets its layout in this method.
void CPTZwnd::BuildPatternAuxPages(QHBoxLayout* patternRow, QWidget* auxPage)
{
    QWidget* const patternPage = patternRow->parentWidget();
    comPatten = new QComboBox(patternPage);
    comPatten->setObjectName(QStringLiteral("comPatten"));
    comPatten->setMinimumHeight(23);
    comPatten->setIconSize(QSize(1, 24));
    for (int number = 1; number <= kPatterns; ++number)
        comPatten->addItem(RowIcon(), QString::number(number));
    btnPattenset = SmallButton("btnPattenset", patternPage);
    btnPattenstart = SmallButton("btnPattenstart", patternPage);
    btnPattenset->setCheckable(true);
    btnPattenstart->setCheckable(true);
    patternRow->addWidget(comPatten, 1);
    patternRow->addWidget(btnPattenset);
    patternRow->addWidget(btnPattenstart);
    patternRow->addStretch();

    auto* auxRow = new QHBoxLayout(auxPage);
    auxRow->setContentsMargins(4, 2, 4, 2);
    labAuxOrder = new QLabel(TranslateKey(QStringLiteral("LiveView.Aux Order")), auxPage);
    labAuxOrder->setObjectName(QStringLiteral("labAuxOrder"));
    lineAuxOrder = new QLineEdit(auxPage);
    lineAuxOrder->setObjectName(QStringLiteral("lineAuxOrder"));
    lineAuxOrder->setMinimumHeight(23);
    // Nine digits give at most 999999999, below the int limit of 2147483647. A ten-digit entry
    // such as 9999999999 would make toInt() in lineAuxChange return 0.
    lineAuxOrder->setMaxLength(kAuxNumberMax_digits);
    // Typed input is limited to digits, yet the field can still be emptied, which btnOpenAux_click
    // checks before it sends. The line edit owns the validator.
    lineAuxOrder->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), lineAuxOrder));
    btnOpenAux = SmallButton("btnOpenAux", auxPage);
    btnOpenAux->setCheckable(true);
    auxRow->addWidget(labAuxOrder);
    auxRow->addWidget(lineAuxOrder, 1);
    auxRow->addWidget(btnOpenAux);

    connect(btnPattenset, &QPushButton::clicked, this, &CPTZwnd::btnPattenset_click);
    connect(btnPattenstart, &QPushButton::clicked, this, &CPTZwnd::btnPattenstart_click);
    connect(lineAuxOrder, &QLineEdit::textChanged, this, &CPTZwnd::lineAuxChange);
    connect(btnOpenAux, &QPushButton::clicked, this, &CPTZwnd::btnOpenAux_click);
}

// Looks up the page's active window anew at each call, so it can differ from the window the panel
// is bound to. Callers must handle null, which also covers a window that exists but is not playing
// live.
const CPlayWndInfo* CPTZwnd::ActiveLiveWnd() const
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    const CPlayWndInfo* const wnd = context->GetLiveWndInfo(m_nPage, context->ShownActiveLiveWnd(m_nPage));
    return wnd && wnd->m_nPlayState == PLAY_LIVE ? wnd : nullptr;
}

const CPlayWndInfo* CPTZwnd::BoundLiveWnd() const
{
    // m_nWnd is -1 until a window is bound, and that must not reach the lookup as an index.
    if (m_nWnd < 0)
        return nullptr;
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, m_nWnd);
    return wnd && wnd->m_nPlayState == PLAY_LIVE ? wnd : nullptr;
}

// Passes the page and not a window, and does not check for a live channel itself. With "25" in the
// auxiliary field, m_nAuxNo is 25 and is written to m_nPtzAux just before command 15 goes out.
// Commands other than 11, 14 and 15 leave the shared numbers alone.
void CPTZwnd::SendFunction(int nCommand, int nStop)
{
    // The numbers are shared by every page's panel: this panel's choice goes with its command.
    CGlobalContext* const context = CGlobalContext::GetInstance();
    if (nCommand == 11)
        context->m_nPtzPreset = m_nPresetNo;
    else if (nCommand == 14)
        context->m_nPtzTour = m_nTourNo;
    else if (nCommand == 15)
        context->m_nPtzAux = m_nAuxNo;
    CDeviceHandle::GetInstance()->SendPtzCommand(m_nPage, nCommand, nStop, 0);
}

// One mode value drives four toggles, so at most one of them ends up checked, and 0 clears all
// four. The auxiliary output is independent and may be on beside any of them. btnPattenset is not
// touched, and tool tips and locks stay as they were until SyncFunctionLocks runs.
void CPTZwnd::ShowRunning(int mode, bool aux)
{
    btnScanstart->setChecked(mode == RUN_SCAN);
    btnPattenstart->setChecked(mode == RUN_PATTERN);
    btnTourstart->setChecked(mode == RUN_TOUR);
    btnPanstart->setChecked(mode == RUN_PAN);
    btnOpenAux->setChecked(aux);
}

// Reads everything from the toggles, so they must have their final state before the call. It never
// closes the selector: the click slots do that when a function starts.
void CPTZwnd::SyncFunctionLocks(bool selector)
{
    const bool tour = btnTourstart->isChecked();
    const bool pan = btnPanstart->isChecked();
    const bool scan = btnScanstart->isChecked();
    const bool patternSet = btnPattenset->isChecked();
    const bool patternRun = btnPattenstart->isChecked();
    const bool aux = btnOpenAux->isChecked();
    btnTourstart->setToolTip(TranslateKey(tour ? QStringLiteral("LiveView.stop") : QStringLiteral("LiveView.start")));
    comTour->setEnabled(!tour);
    btnPanstart->setToolTip(TranslateKey(pan ? QStringLiteral("LiveView.Pan stop") : QStringLiteral("LiveView.Pan start")));
    btnScanstart->setToolTip(
        TranslateKey(scan ? QStringLiteral("LiveView.Scan stop") : QStringLiteral("LiveView.Scan start")));
    btnScanleft->setEnabled(!scan);
    btnScanright->setEnabled(!scan);
    btnPattenset->setToolTip(TranslateKey(patternSet ? QStringLiteral("LiveView.Stop Set Patten")
                                                     : QStringLiteral("LiveView.Start Set Patten")));
    btnPattenstart->setToolTip(
        TranslateKey(patternRun ? QStringLiteral("LiveView.Stop Patten") : QStringLiteral("LiveView.Start Patten")));
    // While a pattern is being set, it can be neither run nor exchanged for another number. While
    // one runs, the number is locked too, but this method leaves btnPattenset as it is.
    btnPattenstart->setEnabled(!patternSet);
    comPatten->setEnabled(!patternSet && !patternRun);
    btnOpenAux->setToolTip(TranslateKey(aux ? QStringLiteral("LiveView.Close Aux") : QStringLiteral("LiveView.Open Aux")));
    lineAuxOrder->setEnabled(!aux);
    // A click that starts a function locks the selector; it opens again once nothing runs.
    if (selector && !tour && !pan && !scan && !patternSet && !patternRun && !aux)
        comFunlist->setEnabled(true);
}

void CPTZwnd::btnPanstart_click()
{
    // The selector is closed before the sync, which leaves it closed because the toggle is now
    // checked. On a stop the toggle is unchecked, and the sync opens the selector unless something
    // else still runs.
    if (btnPanstart->isChecked())
        comFunlist->setEnabled(false);
    SyncFunctionLocks(true);
    // The handler picks start or stop from the channel's running function.
    SendFunction(40, 0);
}

void CPTZwnd::btnScanleft_click()
{
    // The left limit cannot be taken back while the right one is set.
    if (!btnScanleft->isChecked() && btnScanright->isChecked()) {
        // Restores the check that the click has just removed. Nothing is sent, and no second click
        // signal follows.
        btnScanleft->setChecked(true);
        return;
    }
    // Only setting the limit sends a command. Unchecking the button while the right limit is unset
    // merely clears the toggle.
    if (btnScanleft->isChecked())
        SendFunction(42, 0);
}

void CPTZwnd::btnScanright_click()
{
    // The right limit follows the left one.
    if (btnScanright->isChecked() && !btnScanleft->isChecked()) {
        // Takes back the check, so the right limit never appears set without the left one and
        // command 43 is not sent.
        btnScanright->setChecked(false);
        return;
    }
    if (btnScanright->isChecked())
        SendFunction(43, 0);
}

// Start and stop share command 44 and differ in the stop argument: 0 starts, 1 stops. Unlike for
// pan, the toggle decides which one is sent.
void CPTZwnd::btnScanstart_click()
{
    const bool start = btnScanstart->isChecked();
    if (start)
        comFunlist->setEnabled(false);
    SyncFunctionLocks(true);
    SendFunction(44, start ? 0 : 1);
}

// Start and stop are two separate commands here, 46 and 47, so the stop argument stays 0 in both
// cases.
void CPTZwnd::btnPattenset_click()
{
    const bool start = btnPattenset->isChecked();
    if (start)
        comFunlist->setEnabled(false);
    SyncFunctionLocks(true);
    SendFunction(start ? 46 : 47, 0);
}

// Uses one command for both directions, with 0 to start and 1 to stop. SyncFunctionLocks keeps
// this button disabled while btnPattenset is checked.
void CPTZwnd::btnPattenstart_click()
{
    const bool start = btnPattenstart->isChecked();
    if (start)
        comFunlist->setEnabled(false);
    SyncFunctionLocks(true);
    SendFunction(48, start ? 0 : 1);
}

// Runs on every text change, so m_nAuxNo is current when the button is clicked. An empty field
// gives 0, but btnOpenAux_click refuses to send in that case.
void CPTZwnd::lineAuxChange(const QString& text)
{
    m_nAuxNo = text.toInt();
}

void CPTZwnd::btnOpenAux_click()
{
    if (lineAuxOrder->text().isEmpty()) {
        // Nothing was sent, so the output is as it was.
        btnOpenAux->setChecked(!btnOpenAux->isChecked());
        OpenInformation(this, TranslateKey(QStringLiteral("LiveView.Please input a command number!")));
        return;
    }
    // The number field is locked while the output is on, so the later stop carries the same number
    // as the start.
    const bool on = btnOpenAux->isChecked();
    if (on)
        comFunlist->setEnabled(false);
    SyncFunctionLocks(true);
    SendFunction(15, on ? 0 : 1);
}
