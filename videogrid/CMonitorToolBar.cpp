/*
 * Builds the bar of split, page, save and full-screen buttons and reports clicks as signals,
 * without changing the grid itself. The fixed splits and the count menu's entries are actions of
 * one exclusive group, each carrying its window count as data, so one slot serves them all. The
 * other buttons share a second slot that tells them apart by sender. In the other direction,
 * SetShowWndNo marks the split that is in force.
 */
#include "CMonitorToolBar.h"

#include "CMosaiqSkin.h"
#include "CSplitCustomDialog.h"
#include "TranslateText.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {
constexpr int SPLIT_BUTTON_MIN_HEIGHT = 19;
// A count added here also needs a case in SetShowWndNo, or it will not be marked there.
const int MENU_COUNTS[] = {25, 36, 64};
// Where the split menu opens, from the more button's top-left corner.
const QPoint SPLIT_MENU_OFFSET(150, 250);
} // namespace

CMonitorToolBar::CMonitorToolBar(QWidget* grid)
    : QFrame(grid)
{
    BuildForm();
    // The transparent background is appended last so that it wins over an equally specific rule in
    // the sheet read from the skin.
    setStyleSheet(CMosaiqSkin::GetInstance()->ReadStyleSheet(QStringLiteral("liveviewsheet.qss")) +
                  QStringLiteral("QFrame{background-color: transparent;}"));
    m_pSplitMenu = new CSplitCustomDialog(this);
    connect(m_pSplitMenu, &CSplitCustomDialog::sig_btnWndSwidch, this, &CMonitorToolBar::sig_btnWndSwidch);

    connect(m_pActionGroup, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
    for (QToolButton* button : {btnPrive, btnNext, btnSaveView, btnPVplayer, btmMoreFrame})
        connect(button, &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
    setMouseTracking(true);
}

CMonitorToolBar::~CMonitorToolBar()
{
    // The count menu has no parent.
    delete m_pCountMenu;
}

// Without focus a clicked button leaves the keyboard where it was; the save button is given focus
// again in BuildForm.
QToolButton* CMonitorToolBar::AddButton(const char* name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void CMonitorToolBar::BuildForm()
{
    setObjectName(QStringLiteral("CMonitorToolBar"));
    btnSaveView = AddButton("btnSaveView");
    btnSaveView->setFocusPolicy(Qt::StrongFocus);
    btnSaveView->setToolTip(TranslateText(QStringLiteral("Mosaiq.Save View")));

    m_pActionGroup = new QActionGroup(this);
    m_pActionGroup->setExclusive(true);
    // The table holds the addresses of the member pointers, so the loop can both create each
    // button and store it in its member.
    const struct
    {
        QToolButton** button;
        const char* name;
        int count;
    } splits[] = {{&btnSignalFrame, "btnSignalFrame", 1}, {&btnFourFrame, "btnFourFrame", 4},
                  {&btnSixFrame, "btnSixFrame", 6},       {&btnEightFrame, "btnEightFrame", 8},
                  {&btnNineFrame, "btnNineFrame", 9},     {&btnSixteenFrame, "btnSixteenFrame", 16}};
    for (const auto& split : splits) {
        *split.button = AddButton(split.name);
        (*split.button)->setMinimumHeight(SPLIT_BUTTON_MIN_HEIGHT);
        // An action created with a group as its parent joins that group by itself, so no addAction
        // call is needed here.
        auto* action = new QAction(m_pActionGroup);
        action->setData(split.count);
        action->setCheckable(true);
        (*split.button)->setDefaultAction(action);
    }
    btmMoreFrame = AddButton("btmMoreFrame");
    btmMoreFrame->setMinimumHeight(SPLIT_BUTTON_MIN_HEIGHT);
    btmMoreFrame->setPopupMode(QToolButton::InstantPopup);
    btmMoreFrame->setToolTip(TranslateText(QStringLiteral("Mosaiq.Coustom Split")));
    btnPrive = AddButton("btnPrive");
    btnPrive->setToolTip(TranslateText(QStringLiteral("Mosaiq.Prive page")));
    btnNext = AddButton("btnNext");
    btnNext->setToolTip(TranslateText(QStringLiteral("Mosaiq.Next page")));
    btnPVplayer = AddButton("btnPVplayer");
    btnPVplayer->setToolTip(TranslateText(QStringLiteral("Mosaiq.full Screen")));

    // Made without a parent, and setMenu does not take ownership either, so the destructor has to
    // delete it.
    m_pCountMenu = new QMenu;
    for (int count : MENU_COUNTS) {
        QAction* action = m_pCountMenu->addAction(QString::number(count));
        action->setData(count);
        action->setCheckable(true);
        // Joining the same group makes the menu entries and the split buttons exclude one another
        // and sends both to onFrameButtonClick.
        m_pActionGroup->addAction(action);
    }

    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(15, 0, 25, 0);
    m_pLayout->addWidget(btnSaveView);
    m_pLayout->addStretch(1);
    for (QToolButton* button : {btnSignalFrame, btnFourFrame, btnSixFrame, btnEightFrame, btnNineFrame, btnSixteenFrame,
                                btmMoreFrame, btnPrive, btnNext, btnPVplayer})
        m_pLayout->addWidget(button);
}

// Once the menu is attached, pressing the more button opens it at once, as BuildForm set
// InstantPopup. Until then a click reaches OnWndBtnClicked and opens the split dialog.
void CMonitorToolBar::AttachCountMenu()
{
    btmMoreFrame->setMenu(m_pCountMenu);
}

void CMonitorToolBar::SetTourMode()
{
    for (QToolButton* button : {btnSaveView, btnPrive, btnNext, btnPVplayer})
        button->hide();
}

void CMonitorToolBar::AddBarWidget(QWidget* widget)
{
    // Index 0 is the save button and 1 the stretch, so the widget lands left of the stretch. A
    // widget added later stands before the earlier ones.
    m_pLayout->insertWidget(1, widget);
}

void CMonitorToolBar::InsertBarWidget(int index, QWidget* widget)
{
    m_pLayout->insertWidget(index, widget);
}

void CMonitorToolBar::onFrameButtonClick(QAction* action)
{
    emit changePageNum(action->data().toInt());
}

void CMonitorToolBar::OnWndBtnClicked()
{
    // The sender is known only while a signal is being handled; a direct call would find no button
    // and do nothing.
    const QObject* button = sender();
    if (button == btnPrive) {
        emit wndBtnClicked(BTN_PREVIOUS_PAGE);
    } else if (button == btnNext) {
        emit wndBtnClicked(BTN_NEXT_PAGE);
    } else if (button == btnPVplayer) {
        emit wndfullScreen();
    } else if (button == btnSaveView) {
        emit wndBtnClicked(BTN_SAVE_VIEW);
    } else if (button == btmMoreFrame) {
        // The offset is subtracted, so a button at (900, 700) on the screen opens the dialog at
        // (750, 450), up and to the left.
        m_pSplitMenu->move(mapToGlobal(btmMoreFrame->pos()) - SPLIT_MENU_OFFSET);
        m_pSplitMenu->show();
        m_pSplitMenu->setFocus();
    }
}

// Shows which split is in force, clearing the previous mark first. A count of 49 has no entry in
// the menu, so only the more button is remembered; an unlisted count marks nothing.
void CMonitorToolBar::SetShowWndNo(int count)
{
    if (m_pCheckedButton)
        m_pCheckedButton->setChecked(false);

    QToolButton* chosen = nullptr;
    switch (count) {
    case 1:
        chosen = btnSignalFrame;
        break;
    case 4:
        chosen = btnFourFrame;
        break;
    case 6:
        chosen = btnSixFrame;
        break;
    case 8:
        chosen = btnEightFrame;
        break;
    case 9:
        chosen = btnNineFrame;
        break;
    case 16:
        chosen = btnSixteenFrame;
        break;
    case 25:
    case 36:
    case 64:
        for (QAction* action : m_pCountMenu->actions()) {
            if (action->data().toInt() == count)
                action->setChecked(true);
        }
        m_pCheckedButton = btmMoreFrame;
        return;
    case 49:
        m_pCheckedButton = btmMoreFrame;
        return;
    default:
        return;
    }
    chosen->setChecked(true);
    // setChecked emits toggled but not triggered, so marking a split from here does not send
    // changePageNum back to the grid.
    chosen->defaultAction()->setChecked(true);
    m_pCheckedButton = chosen;
}
