#pragma once

#include "CTitleDialog.h"

class CSplitButton;
class CSplitWidget;
class QSpinBox;

// The modal editor of the ten custom splits: a tab per split, the selected split drawn on its
// grid, and the numbers of rows and columns. Every edit is stored in the skin's custom split and
// written to SplitInfo.xml at once; there is no confirm step.
class CSegmentationDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CSegmentationDialog(QWidget* parent = nullptr);

    // Redraws the tabs and loads the current split into the editor.
    void RefreshTabs();

public slots:
    void slot_tabclick();
    void slot_update();
    void slot_RowChange(int n);
    void slot_ColChange(int n);

private:
    void BuildForm(QWidget* centralWidget);

    int m_nCurrentTab = 0;
    QList<CSplitButton*> m_tabs;
    CSplitWidget* m_splitWidget = nullptr;
    QSpinBox* m_sbxRow = nullptr;
    QSpinBox* m_sbxCol = nullptr;
};
