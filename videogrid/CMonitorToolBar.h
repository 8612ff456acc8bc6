#pragma once

#include "MosaiqTypes.h"

#include <QFrame>

class CSplitCustomDialog;
class QAction;
class QActionGroup;
class QHBoxLayout;
class QMenu;
class QToolButton;

// The strip along the bottom of a live or tour grid: the split choices (1, 4, 6, 8, 9 and 16
// windows a page and more), previous and next page, full screen, save view, and room for the
// program's own widgets. A live grid's more button opens the split menu; a tour grid's drops
// down 25, 36 and 64 and hides paging, full screen and save view.
class CMonitorToolBar : public QFrame
{
    Q_OBJECT
public:
    explicit CMonitorToolBar(QWidget* grid);
    ~CMonitorToolBar() override;

    void AttachCountMenu();
    void SetTourMode();
    // Right after the save-view button, so later widgets go left of earlier ones.
    void AddBarWidget(QWidget* widget);
    void InsertBarWidget(int index, QWidget* widget);
    CSplitCustomDialog* SplitMenu() const { return m_pSplitMenu; }

signals:
    void changePageNum(int count);
    // 7 previous page, 8 next page, 10 save view.
    void wndBtnClicked(Btn_type_EX kind);
    void wndfullScreen();
    void sig_btnWndSwidch(int kind, int index);

public slots:
    void onFrameButtonClick(QAction* action);
    void OnWndBtnClicked();
    // Marks the split button of a count as chosen.
    void SetShowWndNo(int count);

private:
    void BuildForm();
    QToolButton* AddButton(const char* name);

    QHBoxLayout* m_pLayout = nullptr;
    CSplitCustomDialog* m_pSplitMenu = nullptr;
    QToolButton* m_pCheckedButton = nullptr;
    QToolButton* btnSignalFrame = nullptr;
    QToolButton* btnFourFrame = nullptr;
    QToolButton* btnSixFrame = nullptr;
    QToolButton* btnEightFrame = nullptr;
    QToolButton* btnNineFrame = nullptr;
    QToolButton* btnSixteenFrame = nullptr;
    QToolButton* btmMoreFrame = nullptr;
    QToolButton* btnPVplayer = nullptr;
    QToolButton* btnPrive = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnSaveView = nullptr;
    QActionGroup* m_pActionGroup = nullptr;
    QMenu* m_pCountMenu = nullptr;
};
