// The live-view page's form, side sections, split, picture scale, tours and the main window's
// per-window signals.

#include "CLiveViewWidget.h"

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CImageAdjustDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "COrganizationswnd.h"
#include "CPTZwnd.h"
#include "CProcessMonitorProject.h"
#include "CProjectCommandHandler.h"
#include "CViewTreeWidget.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"
#include "IMainWindowCalls.h"
#include "MonitorSchemeLock.h"
#include "UserRights.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <bitset>

namespace {

// Place of the picture scale combo in the mosaic's tool bar, given to insertWidget after the map
// and tour controls have been added.
constexpr int kToolBarScalePosition = 5;

// One entry of the scale combo. The text is a translation key if translated is set, otherwise it
// is shown as it stands, as with 4:3.
struct ScaleItem
{
    const char* text;
    bool translated;
    int scale;
};

// The first entry is the one BuildToolBar applies at the start. The slot reads the scale from the
// item's data and not from its position, so the other entries can change places freely.
constexpr ScaleItem kScaleItems[] = {
    {"LiveView.Original", true, SCASE_VIDEO_SIZE},
    {"LiveView.Full-Win", true, SCASE_FILL},
    {"4:3", false, SCASE_4_3},
    {"3:4", false, SCASE_3_4},
    {"5:4", false, SCASE_5_4},
    {"4:5", false, SCASE_4_5},
    {"16:9", false, SCASE_16_9},
    {"9:16", false, SCASE_9_16},
    {"64:9", false, SCASE_64_9},
    {"9:64", false, SCASE_9_64},
};

// The combos' items carry a transparent picture one pixel wide, so their texts line up.
QIcon SpacerIcon()
{
    // The size matches the 1 by 24 icon size set on both combos.
    QPixmap pixmap(1, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// A tool-bar picture of the skin, lit while its button is checked.
QIcon ToolBarIcon(const QString& name)
{
    // The name map, for instance, gives map.png for the normal state and map_check.png for the
    // checked one.
    const QString folder = CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/LiveView/ToolBar/");
    QIcon icon(folder + name + QStringLiteral(".png"));
    icon.addFile(folder + name + QStringLiteral("_check.png"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// Adding the child to the layout makes the frame its parent, whatever parent it was created with.
// OrganisationTree relies on this when it searches the frame.
QGridLayout* FrameLayout(QWidget* frame, QWidget* child)
{
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, 0);
    return layout;
}

} // namespace

// Builds the page in a fixed order: the form first, since the sections and the grid are placed in
// its frames, then the mosaic, then the tool bar, whose controls go into the mosaic. The
// connections come last because they need all of these objects.
CLiveViewWidget::CLiveViewWidget(int nPage, QWidget* parent)
    : QWidget(parent)
    , m_nPage(nPage)
{
    ASSERT_GUI_THREAD();
    CGlobalContext* const context = CGlobalContext::GetInstance();
    QString sheet;
    QFile file(context->m_strQssPath + QStringLiteral("/liveviewsheet.qss"));
    // The text .*? is a plain placeholder here, not a pattern, since replace is given strings;
    // each occurrence becomes the skin path. If the file can't be opened, the page gets an empty
    // sheet.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        sheet = QString::fromUtf8(file.readAll()).replace(QStringLiteral(".*?"), context->m_strSkinPath);
    setStyleSheet(sheet);
    BuildForm();

    // Both colours must be set before the first call of CheckedStyle or UncheckedStyle below,
    // which put them into the buttons' sheets.
    m_strCheckedColor = context->m_nStyle == 1 ? QStringLiteral("#eeeeee") : QStringLiteral("#111111");
    m_strUncheckedColor = QStringLiteral("#7e7e7e");
    btnOrganizations->setText(TranslateKey(QStringLiteral("LiveView.Organizations")));
    btnOrganizations->setStyleSheet(CheckedStyle());
    m_pOrgLayout = FrameLayout(frameOrganizations, new COrganizationswnd(m_nPage, this));
    btnView->setText(TranslateKey(QStringLiteral("LiveView.View")));
    btnView->setStyleSheet(UncheckedStyle());
    frameView->hide();
    m_pViewTree = new CViewTreeWidget(m_nPage, this);
    m_pViewLayout = FrameLayout(frameView, m_pViewTree);
    btnPTZ->setText(TranslateKey(QStringLiteral("LiveView.PTZ")));
    btnPTZ->setStyleSheet(UncheckedStyle());
    m_pPtzWnd = new CPTZwnd(m_nPage, this);
    m_pPtzLayout = FrameLayout(framePTZ, m_pPtzWnd);
    framePTZ->hide();

    m_pGridLayout = new QGridLayout(widget_2);
    m_pGridLayout->setContentsMargins(0, 0, 5, 0);
    m_pGridLayout->setSpacing(2);
    m_pGridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_pMosaiq = new CMosaiq(widget_2, WND_TYPE_LIVEVIEW, WINDOWS);
    m_pGridLayout->addWidget(m_pMosaiq, 0, 0);
    setPageNum(4);
    for (int i = 0; i < WINDOWS; ++i) {
        // Records each cell with its native handle under this page and index. winId creates the
        // native window if the cell has none yet.
        if (auto* cell = static_cast<QWidget*>(m_pMosaiq->GetHWND(i)))
            context->SetLiveWnd(cell, cell->winId(), i, m_nPage);
    }
    __WND_SHOW_MODE mode = WND_SHOW_SPLIT;
    m_pMosaiq->GetShowMode(mode);
    context->m_nLiveShowMode = mode;
    BuildToolBar();
    // The dialog is both owned by this pointer and a child of the page. Members go before the
    // QWidget base deletes its children, and a deleted child leaves its parent's list, so it is
    // destroyed once.
    m_pImageAdjust = std::make_unique<CImageAdjustDialog>(m_nPage, this);
    MakeConnections();
    MakeWindowActionConnections();
    // The split was set before sig_shownWndsChanged was connected, so the first set of visible
    // windows has to be recorded by hand.
    slot_ShownWndsChanged();
}

// The order matters: the cells are detached while they still exist, the streams are closed next,
// and the records let go of the cells last.
CLiveViewWidget::~CLiveViewWidget()
{
    ASSERT_GUI_THREAD();
    // The page goes with the window that holds it, possibly while its windows play: the
    // decoders let go of the cells now, before the cells are destroyed, rather than when the
    // logic gets to the stops.
    for (int index = 0; index < WINDOWS; ++index) {
        if (auto* const cell = static_cast<QWidget*>(m_pMosaiq->GetHWND(index)))
            CDecodeChannel::DetachEverywhere(cell);
    }
    CGlobalContext* const context = CGlobalContext::GetInstance();
    // Without its grid, no window of the page is out of view.
    context->SetShownLiveWnds(m_nPage, std::bitset<CGlobalContext::LIVE_WNDS_PER_PAGE>().set());
    // Without a main window (at its end) there is no logic left to stop the streams.
    if (!IMainWindowCalls::Installed())
        return;
    slot_closeAllWnd();
    // The records outlive the page; they must not lead anyone to its cells.
    for (int index = 0; index < WINDOWS; ++index) {
        const CPlayWndInfo* const wnd = WndInfo(index);
        // Only a record that still points at this page's own cell is cleared. One that has since
        // been given another widget keeps it.
        if (wnd && wnd->m_pWnd && wnd->m_pWnd == m_pMosaiq->GetHWND(index))
            context->SetLiveWnd(nullptr, 0, index, m_nPage);
    }
}

// Finds the tree through its frame instead of a member. It works only once FrameLayout has put the
// tree there, which the constructor does before MakeConnections asks for it.
COrganizationswnd* CLiveViewWidget::OrganisationTree() const
{
    return frameOrganizations->findChild<COrganizationswnd*>();
}

// Lays out a left column 210 pixels wide for the three sections and gives the remaining width to
// widget_2, which holds the mosaic. The frames stay empty here; the constructor fills them and
// replaces the buttons' texts.
void CLiveViewWidget::BuildForm()
{
    setObjectName(QStringLiteral("CLiveViewWidgetClass"));
    setWindowTitle(QStringLiteral("CLiveViewWidget"));
    resize(853, 587);
    setMinimumSize(0, 0);
    auto* horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_2->addWidget(centralWidget);
    auto* horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 3, 0);
    widget = new QWidget(centralWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedWidth(210);
    horizontalLayout->addWidget(widget);
    widget_2 = new QWidget(centralWidget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    horizontalLayout->addWidget(widget_2);

    auto* verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // Both helpers append to the column as they create, so the order of the calls below is the
    // order on screen: each button directly above the frame it opens.
    const auto sectionButton = [&](const char* name) {
        auto* button = new QPushButton(QStringLiteral("PushButton"), widget);
        button->setObjectName(QLatin1String(name));
        button->setFixedHeight(40);
        verticalLayout->addWidget(button);
        return button;
    };
    const auto sectionFrame = [&](const char* name, QSizePolicy::Policy horizontal) {
        auto* frame = new QFrame(widget);
        frame->setObjectName(QLatin1String(name));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setSizePolicy(horizontal, QSizePolicy::Expanding);
        verticalLayout->addWidget(frame);
        return frame;
    };
    btnOrganizations = sectionButton("btnOrganizations");
    frameOrganizations = sectionFrame("frameOrganizations", QSizePolicy::Preferred);
    btnView = sectionButton("btnView");
    frameView = sectionFrame("frameView", QSizePolicy::Expanding);
    btnPTZ = sectionButton("btnPTZ");
    framePTZ = sectionFrame("framePTZ", QSizePolicy::Preferred);
    framePTZ->setFixedWidth(210);
    // The same 280 is the height btnMoreFunctions_click returns to when the extra functions are
    // folded away.
    framePTZ->setMinimumHeight(280);
    framePTZ->setMaximumHeight(10000);
}

// Needs the mosaic, which takes the controls into its tool bar, and must run before
// MakeConnections, which connects them.
void CLiveViewWidget::BuildToolBar()
{
    btnEmap = new QPushButton(this);
    btnEmap->setFixedSize(18, 18);
    btnEmap->setCheckable(true);
    btnEmap->setObjectName(QStringLiteral("btnEmap"));
    btnEmap->setToolTip(TranslateKey(QStringLiteral("LiveView.open map")));
    btnEmap->setIcon(ToolBarIcon(QStringLiteral("map")));
    // The map is the e-map right's: without it the button is not offered.
    btnEmap->setVisible(HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_EMAP));
    m_pCmbTourPlan = new QComboBox(this);
    m_pCmbTourPlan->setObjectName(QStringLiteral("cmbTourPlan"));
    m_pCmbTourPlan->setIconSize(QSize(1, 24));
    btnTourPlan = new QPushButton(this);
    btnTourPlan->setFixedSize(18, 18);
    btnTourPlan->setCheckable(true);
    btnTourPlan->setObjectName(QStringLiteral("btnTourPlan"));
    btnTourPlan->setToolTip(TranslateKey(QStringLiteral("LiveView.start tour")));
    btnTourPlan->setIcon(ToolBarIcon(QStringLiteral("tour")));
    m_pMosaiq->addWidget(btnEmap);
    m_pMosaiq->addWidget(btnTourPlan);
    m_pMosaiq->addWidget(m_pCmbTourPlan);

    m_pCmbScale = new QComboBox(this);
    m_pCmbScale->setObjectName(QStringLiteral("cmbScale"));
    m_pCmbScale->setIconSize(QSize(1, 24));
    m_pCmbScale->clear();
    const QIcon spacer = SpacerIcon();
    for (const ScaleItem& item : kScaleItems) {
        const QString text = item.translated ? TranslateKey(QLatin1String(item.text)) : QLatin1String(item.text);
        m_pCmbScale->addItem(spacer, text, item.scale);
    }
    // No slot is connected to the combo yet, so filling it has changed no window. This call
    // applies the first entry to all of them.
    slot_cmbScaleChanged(0);
    m_pMosaiq->insertWidget(kToolBarScalePosition, m_pCmbScale);
    // Tours run on the first page only, and are the tour right's: without it they are not offered.
    if (m_nPage != 0 || !HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_TOURTASK)) {
        btnTourPlan->hide();
        m_pCmbTourPlan->hide();
    }
    // Fills the plan list once at the start; later changes come through sig_updateCmbTourPlan.
    slot_updateCmbTourPlan();
}

// Connections among the page's own parts come first and those to the main window last, because the
// method returns early when there is no main window. A connection that doesn't need the window
// belongs above that test.
void CLiveViewWidget::MakeConnections()
{
    MakeWindowFeatureConnections();
    connect(m_pViewTree, &CViewTreeWidget::sig_setPageNum, this, &CLiveViewWidget::slot_setPageNum);
    connect(m_pViewTree, &CViewTreeWidget::sig_closeAllWnd, this, &CLiveViewWidget::slot_closeAllWnd);
    connect(btnTourPlan, &QPushButton::clicked, this, &CLiveViewWidget::slot_btnTourPlanClick);
    connect(m_pCmbScale, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLiveViewWidget::slot_cmbScaleChanged);
    connect(OrganisationTree(), &COrganizationswnd::sig_ChangeWndNum, this, &CLiveViewWidget::setPageNum);
    connect(m_pMosaiq, &CMosaiq::sig_DragEvent, OrganisationTree(), &COrganizationswnd::slot_DragEvent);
    connect(m_pPtzWnd, &CPTZwnd::sig_MoreFunctions, this, &CLiveViewWidget::btnMoreFunctions_click);
    // Both section buttons share one slot that swaps the two sections, so a click on the section
    // already open also switches to the other.
    connect(btnOrganizations, &QPushButton::clicked, this, &CLiveViewWidget::btnView_click);
    connect(btnView, &QPushButton::clicked, this, &CLiveViewWidget::btnView_click);
    connect(btnPTZ, &QPushButton::clicked, this, &CLiveViewWidget::btnPTZ_click);
    connect(this, &CLiveViewWidget::sig_RefreshInterface, this, &CLiveViewWidget::slo_RefreshInterface);
    connect(m_pMosaiq, &CMosaiq::sig_activeWnd, this, &CLiveViewWidget::slot_onActiveWnd);
    connect(m_pMosaiq, &CMosaiq::sig_shownWndsChanged, this, &CLiveViewWidget::slot_ShownWndsChanged);
    connect(m_pMosaiq, &CMosaiq::sig_OnRightMouseClick, this, &CLiveViewWidget::slot_OnRBtnWnd);
    connect(m_pMosaiq, &CMosaiq::sig_OnWndBtnClick, this, &CLiveViewWidget::slot_OnWndBtnClick);
    connect(m_pMosaiq, &CMosaiq::sig_wndNumberChanged, this, &CLiveViewWidget::onWndNumberChanged);
    connect(m_pMosaiq, &CMosaiq::sig_DbClickWnd, this, &CLiveViewWidget::slot_DbClickWnd);
    connect(m_pMosaiq, &CMosaiq::sig_sendMouseMsg, this, &CLiveViewWidget::slot_MouseMsg);
    FatherTabWidget* const window = FatherTabWidget::Instance();
    if (!window)
        return;
    // The right is tested again at the click and doesn't rest on the button's visibility, which
    // was settled when the tool bar was built.
    connect(btnEmap, &QPushButton::clicked, window, [window] {
        if (HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_EMAP))
            window->EmitShowEmap();
    });
    // These signals are not addressed to one page. The slots taking a window number sort out their
    // own page's windows with IndexOf.
    connect(window, &FatherTabWidget::sig_SetWndTitle, this, &CLiveViewWidget::slot_SetWindTitle);
    connect(window, &FatherTabWidget::sig_SetWndMessage, this, &CLiveViewWidget::slot_SetMessage);
    connect(window, &FatherTabWidget::sig_setActiceWnd, this, &CLiveViewWidget::slo_setActiceWnd);
    connect(window, &FatherTabWidget::sig_SetFunctionParam, this, &CLiveViewWidget::slo_SetFunctionParam);
    connect(window, &FatherTabWidget::sig_resetWnd, this, &CLiveViewWidget::slot_resetWnd);
    connect(window, &FatherTabWidget::sig_EnableRefresWnd, this, &CLiveViewWidget::slot_OnRefreshWnd);
    connect(window, &FatherTabWidget::sig_ChangeShowWnd, this, &CLiveViewWidget::slot_ChangeShowWnd);
    connect(window, &FatherTabWidget::sig_changePageNo, m_pMosaiq, qOverload<int, int>(&CMosaiq::slot_changePageNo));
    connect(window, &FatherTabWidget::sig_updateCmbTourPlan, this, &CLiveViewWidget::slot_updateCmbTourPlan);
}

QString CLiveViewWidget::CheckedStyle() const
{
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    // The two-argument form of arg fills both places in one pass, so a percent sign in the skin
    // path is not taken for a place marker.
    return QStringLiteral("QPushButton{border-image: url(%1/LiveView/checkitem.png);color:%2;padding-left:0px;}"
                          "QPushButton:hover{border-image: url(%1/LiveView/checkitem_hover.png);color:%2;}")
        .arg(skin, m_strCheckedColor);
}

// Differs from CheckedStyle in its pictures and in taking a third colour place: under the mouse
// the text gets the checked colour.
QString CLiveViewWidget::UncheckedStyle() const
{
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    return QStringLiteral("QPushButton{border-image: url(%1/LiveView/uncheckitem.png);color:%2;padding-left:0px;}"
                          "QPushButton:hover{border-image: url(%1/LiveView/uncheckitem_hover.png);color:%3;}")
        .arg(skin, m_strUncheckedColor, m_strCheckedColor);
}

// Turns a window number, page times 1000 plus index, into this page's index, or -1 if it belongs
// to another page or lies beyond the grid. On page 1, 1005 gives 5; on page 0 the same number
// gives -1.
int CLiveViewWidget::IndexOf(int nWndNo) const
{
    // Negative numbers are refused first because integer division rounds toward zero: -5 / 1000 is
    // 0 and would pass as page 0.
    if (nWndNo < 0 || nWndNo / 1000 != m_nPage)
        return -1;
    const int index = nWndNo % 1000;
    return index < WINDOWS ? index : -1;
}

// The result can be null, so callers test it before use. The index is the page's own, not the full
// window number.
CPlayWndInfo* CLiveViewWidget::WndInfo(int index) const
{
    return CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, index);
}

// The organisation tree and the views take turns: one flag drives both frames and both button
// styles, so just one of the two is open after a click.
void CLiveViewWidget::btnView_click()
{
    m_bViewsShown = !m_bViewsShown;
    btnView->setStyleSheet(m_bViewsShown ? CheckedStyle() : UncheckedStyle());
    btnOrganizations->setStyleSheet(m_bViewsShown ? UncheckedStyle() : CheckedStyle());
    frameOrganizations->setVisible(!m_bViewsShown);
    frameView->setVisible(m_bViewsShown);
}

// The PTZ section opens and closes by itself, whichever of the other two is open.
void CLiveViewWidget::btnPTZ_click()
{
    m_bPtzShown = !m_bPtzShown;
    btnPTZ->setStyleSheet(m_bPtzShown ? CheckedStyle() : UncheckedStyle());
    framePTZ->setVisible(m_bPtzShown);
}

void CLiveViewWidget::btnMoreFunctions_click()
{
    m_bMoreFunctions = !m_bMoreFunctions;
    // Only the minimum changes, by 40 pixels; the layout may give the frame more.
    framePTZ->setMinimumHeight(m_bMoreFunctions ? 320 : 280);
}

// Rounds the wanted number of windows up to the next split on offer: 5 becomes 6, 10 becomes 16,
// and anything above 36 becomes 64. Zero or less ends at 1. The list must stay in ascending order,
// since the first split that is large enough wins.
void CLiveViewWidget::setPageNum(int num)
{
    static constexpr int kSplits[] = {1, 4, 6, 8, 9, 16, 36};
    int n = 64;
    for (int split : kSplits) {
        if (num <= split) {
            n = split;
            break;
        }
    }
    CGlobalContext* const context = CGlobalContext::GetInstance();
    if (m_pMosaiq) {
        m_pMosaiq->SetShowWndNo(n);
        __WND_SHOW_MODE mode = WND_SHOW_SPLIT;
        // The mode is read back from the mosaic after the split is set, so the shared context
        // records what the grid really uses.
        m_pMosaiq->GetShowMode(mode);
        context->m_nLiveShowMode = mode;
    }
    context->m_nLiveSplit = n;
}

void CLiveViewWidget::slot_setPageNum(int num)
{
    setPageNum(num);
}

// Runs when the mosaic itself reports a new number of windows. It stores that number as it comes,
// without the rounding of setPageNum.
void CLiveViewWidget::onWndNumberChanged(int num)
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    context->m_nLiveSplit = num;
    __WND_SHOW_MODE mode = WND_SHOW_SPLIT;
    m_pMosaiq->GetShowMode(mode);
    context->m_nLiveShowMode = mode;
    const int active = context->m_nActiveLiveWnd[m_nPage];
    // The stream is switched only if the active index is below the new number. With 4 windows,
    // active window 3 on page 1 is passed as 1003, while active window 5 is left alone.
    if (active < num)
        CDeviceHandle::GetInstance()->SwitchStream(m_nPage * 1000 + active);
}

// The signal carries no page, so the first page alone answers it.
void CLiveViewWidget::slot_ChangeShowWnd(int count)
{
    if (m_nPage == 0)
        m_pMosaiq->slot_changePageNo(count);
}

void CLiveViewWidget::slot_cmbScaleChanged(int index)
{
    const WndScase scale = WndScase(m_pCmbScale->itemData(index).toInt());
    // All windows get the scale, not just the visible ones, so a window that comes into view later
    // already has it.
    for (int w = 0; w < WINDOWS; ++w)
        m_pMosaiq->setScaseType(scale, w);
}

void CLiveViewWidget::slot_updateCmbTourPlan()
{
    // A checked button means a running tour. The list is then left alone, so the running plan
    // stays selected; slot_btnTourPlanClick calls this again after a stop and picks up what
    // changed meanwhile.
    if (btnTourPlan->isChecked())
        return;
    m_pCmbTourPlan->clear();
    CDataCenter* const store = CDataCenter::GetInstance();
    const QIcon spacer = SpacerIcon();
    // The lock covers the whole walk: GetNextPlan takes no argument, so the position lies in the
    // shared scheme and another walk in between would upset it.
    const MonitorSchemeLock lock(store);
    XMLMonitorScheme* const scheme = store->GetMonitorScheme();
    // The plan's address is stored as the item's data and turned back into a pointer when a tour
    // starts. An entry is therefore usable only as long as its plan object exists.
    for (XMLPlan* plan = scheme->GetFirstPlan(); plan; plan = scheme->GetNextPlan())
        m_pCmbTourPlan->addItem(spacer, QString::fromUtf8(plan->GetName()), qint64(reinterpret_cast<quintptr>(plan)));
}

// Starts or stops the tour according to the button's state, which has already changed when this
// runs: checked means start, unchecked means stop. A start that is refused must uncheck the button
// again, or it would show a running tour and block slot_updateCmbTourPlan.
void CLiveViewWidget::slot_btnTourPlanClick()
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    // Nothing is selected, as with an empty list, so there is no plan to run.
    if (m_pCmbTourPlan->currentIndex() < 0) {
        btnTourPlan->setChecked(false);
        return;
    }
    // A start reached without the tour right (a restored running tour, a hidden button) is
    // refused; a stop never is.
    if (btnTourPlan->isChecked() && !HasMenuRight(context->m_nUserRights, MENU_RIGHT_TOURTASK)) {
        btnTourPlan->setChecked(false);
        return;
    }
    CProcessMonitorProject& scheduler = CProjectCommandHandler::GetInstance()->GetMonitorProject();
    if (btnTourPlan->isChecked()) {
        auto* plan = reinterpret_cast<XMLPlan*>(quintptr(m_pCmbTourPlan->currentData().toLongLong()));
        // A plan without tasks would run showing nothing, and say nothing of why.
        bool noTasks = false;
        {
            // The inner block ends the lock before the message box opens. exec runs until the user
            // closes the box, and holding the lock that long would keep others from the scheme.
            const MonitorSchemeLock lock(CDataCenter::GetInstance());
            noTasks = plan->Tasks().IsEmpty();
        }
        if (noTasks) {
            btnTourPlan->setChecked(false);
            CInformation box(this);
            box.SetText(TranslateKey(QStringLiteral("LiveView.The tour plan %1 has no tasks"))
                            .arg(QString::fromUtf8(plan->GetName())));
            box.exec();
            return;
        }
        // The scheduler gets its plan before it is started.
        scheduler.SetPlan(plan, true);
        scheduler.Start();
        // The shared context keeps the running tour in two forms: the plan's id and name, and its
        // address as a number.
        context->m_nTourRunning = 1;
        context->m_strTourPlanName = plan->GetName();
        context->m_nTourPlanId = plan->GetId();
        context->m_nRunningPlanId = qint64(reinterpret_cast<quintptr>(plan));
        // The choice is frozen while the tour runs, so the combo keeps showing the plan that was
        // started.
        m_pCmbTourPlan->setEnabled(false);
        btnTourPlan->setToolTip(TranslateKey(QStringLiteral("LiveView.stop tour")));
        return;
    }
    scheduler.Stop();
    context->m_nTourRunning = 0;
    context->m_strTourPlanName.clear();
    // No tour is marked by -1 for the id but by 0 for the address.
    context->m_nTourPlanId = -1;
    context->m_nRunningPlanId = 0;
    m_pCmbTourPlan->setEnabled(true);
    btnTourPlan->setToolTip(TranslateKey(QStringLiteral("LiveView.start tour")));
    // Works here because the button is unchecked by now; during the tour the same call would have
    // returned at once.
    slot_updateCmbTourPlan();
}

// Starts the plan with the given id as if the user had chosen it and pressed the button. The id is
// compared, not the address stored in the item. If no entry has the id, nothing changes.
void CLiveViewWidget::SetCurrentTourPlan(int nPlanId)
{
    if (m_nPage != 0)
        return;
    for (int i = 0; i < m_pCmbTourPlan->count(); ++i) {
        const auto* plan = reinterpret_cast<const XMLPlan*>(quintptr(m_pCmbTourPlan->itemData(i).toLongLong()));
        if (plan && plan->GetId() == nPlanId) {
            m_pCmbTourPlan->setCurrentIndex(i);
            btnTourPlan->setChecked(true);
            // setChecked doesn't raise clicked, so the slot is called directly. It applies its
            // usual tests and unchecks the button if it refuses the start.
            slot_btnTourPlanClick();
            return;
        }
    }
}

// The previous window is read before it is overwritten, because FollowSound needs both. The new
// one is stored before the signal, so that slots it runs find the context up to date.
void CLiveViewWidget::slot_onActiveWnd(int nNum)
{
    const int previous = CGlobalContext::GetInstance()->m_nActiveLiveWnd[m_nPage];
    CGlobalContext::GetInstance()->m_nActiveLiveWnd[m_nPage] = nNum;
    emit sig_RefreshInterface(nNum);
    FollowSound(previous, nNum);
}

// Collects which windows the mosaic shows and records them for this page. bitset::set throws for a
// position outside its size, so WINDOWS must not exceed LIVE_WNDS_PER_PAGE.
void CLiveViewWidget::slot_ShownWndsChanged()
{
    std::bitset<CGlobalContext::LIVE_WNDS_PER_PAGE> shown;
    for (int w = 0; w < WINDOWS; ++w)
        shown.set(static_cast<size_t>(w), m_pMosaiq->IsWndShown(w));
    CGlobalContext* const context = CGlobalContext::GetInstance();
    const int active = context->m_nActiveLiveWnd[m_nPage];
    // Has to be read before SetShownLiveWnds replaces the old set. With window 5 active, turning
    // from windows 0 to 3 to windows 4 to 7 changes the answer from false to true, and the PTZ
    // panel is updated.
    const bool wasShown = context->IsLiveWndShown(m_nPage, active);
    context->SetShownLiveWnds(m_nPage, shown);
    // The active window came into view or went out of it (a page turned): the PTZ panel
    // follows.
    if (context->IsLiveWndShown(m_nPage, active) != wasShown)
        m_pPtzWnd->UpdatePtzStatus(active);
}

// Brings the tool buttons of a playing window in line with its record and clears its message. The
// PTZ panel is updated in each case, also for a window that is not playing or has no record.
void CLiveViewWidget::slo_RefreshInterface(int w)
{
    const CPlayWndInfo* const wnd = WndInfo(w);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE) {
        m_pMosaiq->SetWndBtnState(w, BTN_AUDIO, wnd->m_bSound);
        m_pMosaiq->SetWndBtnState(w, BTN_LOCAL_RECORD, wnd->m_bRecording);
        m_pMosaiq->SetMessage(w, QString());
    }
    m_pPtzWnd->UpdatePtzStatus(w);
}

// As in the slots below, a number from another page gives -1 and is ignored.
void CLiveViewWidget::slo_setActiceWnd(int number)
{
    const int index = IndexOf(number);
    if (index >= 0)
        m_pMosaiq->SetActiveWnd(index);
}

void CLiveViewWidget::slo_SetFunctionParam(int number, int mode)
{
    const int index = IndexOf(number);
    if (index >= 0)
        m_pMosaiq->SetFunctionParam(index, mode);
}

void CLiveViewWidget::slot_resetWnd(int nWndNo)
{
    const int index = IndexOf(nWndNo);
    if (index < 0)
        return;
    m_pMosaiq->ResetWnd(index);
    // The PTZ panel belongs to the active window, so resetting another one leaves it alone.
    if (index == CGlobalContext::GetInstance()->m_nActiveLiveWnd[m_nPage])
        m_pPtzWnd->UpdatePtzStatus(index);
}

void CLiveViewWidget::slot_OnRefreshWnd(int nWnd, bool bEnable)
{
    const int index = IndexOf(nWnd);
    if (index >= 0 && m_pMosaiq)
        m_pMosaiq->EnableRefresh(index, bEnable);
}

void CLiveViewWidget::slot_SetWindTitle(int nWndNo, int nWndType, QString strMessage)
{
    const int index = IndexOf(nWndNo);
    if (index < 0)
        return;
    // Only type 0 changes the title, but the PTZ panel below is updated for other types too if the
    // window is the active one.
    if (nWndType == 0)
        m_pMosaiq->SetTitle(index, strMessage);
    if (index == CGlobalContext::GetInstance()->m_nActiveLiveWnd[m_nPage])
        m_pPtzWnd->UpdatePtzStatus(index);
}

void CLiveViewWidget::slot_SetMessage(int nWndNo, int nWndType, QString strMessage)
{
    const int index = IndexOf(nWndNo);
    // Both the page and the type must fit; unlike slot_SetWindTitle, this doesn't touch the PTZ
    // panel.
    if (index >= 0 && nWndType == 0)
        m_pMosaiq->SetMessage(index, strMessage);
}
