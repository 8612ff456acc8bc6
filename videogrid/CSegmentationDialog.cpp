/*
 * Builds the custom split editor and keeps its tabs, its split widget and the skin's table of
 * custom splits in step. A tab click loads a split from the table into the widget and the spin
 * boxes; a change signalled by the widget travels back into the table, onto the tab and to disk.
 * m_nCurrentTab serves both directions, as it says which table entry is loaded and which one is
 * overwritten.
 */
#include "CSegmentationDialog.h"

#include "CMosaiqSkin.h"
#include "CSplitButton.h"
#include "CSplitWidget.h"
#include "FormParts.h"
#include "TranslateText.h"
#include "WheelNeedsFocus.h"
#include "XMLSplitInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const char* const TAB_FILL = "#5c6576";
const char* const TAB_LINES = "#eeeeee";
const char* const CURRENT_TAB_FILL = "#dee2e5";
const char* const CURRENT_TAB_LINES = "#aeaeae";

// The argument true picks the custom splits. RefreshTabs and slot_update share this function, so
// the current tab keeps its highlight colours when an edit redraws it.
QPixmap CurrentTabPicture(int index)
{
    return CMosaiqSkin::GetInstance()->DrawSplitPixmap(true, index, QLatin1String(CURRENT_TAB_FILL),
                                                       QLatin1String(CURRENT_TAB_LINES));
}

} // namespace

CSegmentationDialog::CSegmentationDialog(QWidget* parent)
    : CTitleDialog(parent)
{
    QWidget* centralWidget = AddContentForm(QStringLiteral("CSegmentationDialog"), QSize(585, 437));
    // The content widget must have a parent with a layout, since both are used here without a
    // check.
    centralWidget->parentWidget()->layout()->setObjectName(QStringLiteral("verticalLayout_4"));
    BuildForm(centralWidget);
    SetTitle(TranslateText(QStringLiteral("Mosaiq.Custom Layout")));
    resize(585, 437);

    m_nCurrentTab = 0;
    for (CSplitButton* tab : m_tabs)
        connect(tab, &CSplitButton::sig_clicked, this, &CSegmentationDialog::slot_tabclick);
    RefreshTabs();
    findChild<QWidget*>(QStringLiteral("widget_3"))->hide();

    // Connected only now, so that filling the controls above saves nothing.
    connect(m_splitWidget, &CSplitWidget::sig_update, this, &CSegmentationDialog::slot_update);
    // A spin box also emits valueChanged when code changes its number, so from here on the
    // setValue calls in RefreshTabs can run these two slots.
    connect(m_sbxCol, &QSpinBox::valueChanged, this, &CSegmentationDialog::slot_ColChange);
    connect(m_sbxRow, &QSpinBox::valueChanged, this, &CSegmentationDialog::slot_RowChange);
    WheelNeedsFocus(this);
}

void CSegmentationDialog::BuildForm(QWidget* centralWidget)
{
    auto* centralLayout =
        NamedLayout<QVBoxLayout>(centralWidget, QStringLiteral("verticalLayout_3"), 6, QMargins(9, 9, 9, 9));

    // Rows and columns.
    auto* sizeRow = NamedLayout<QHBoxLayout>(nullptr, QStringLiteral("horizontalLayout_2"), 6, QMargins());
    sizeRow->addStretch();
    // Adds a label and its box to sizeRow. The lower bound of 1 keeps a row or column count of
    // zero from reaching SetGridSize.
    const auto addSpinBox = [&](const char* labelName, const QString& text, const char* boxName) {
        auto* label = new QLabel(text, centralWidget);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumHeight(23);
        auto* box = new QSpinBox(centralWidget);
        box->setObjectName(QLatin1String(boxName));
        box->setMinimumHeight(23);
        box->setRange(1, SPLIT_MAX_LINES);
        sizeRow->addWidget(label);
        sizeRow->addWidget(box);
        return box;
    };
    m_sbxRow = addSpinBox("labRow", TranslateText(QStringLiteral("Mosaiq.Row")), "sbxRow");
    m_sbxCol = addSpinBox("labCol", TranslateText(QStringLiteral("Mosaiq.Col")), "sbxCol");
    centralLayout->addLayout(sizeRow);

    // The tab column and the drawing area.
    QWidget* body = NamedWidget(centralWidget, "widget");
    auto* bodyLayout = NamedLayout<QHBoxLayout>(body, QStringLiteral("horizontalLayout"), 6, QMargins());
    QWidget* tabColumn = NamedWidget(body, "widget1");
    auto* tabLayout = NamedLayout<QVBoxLayout>(tabColumn, QStringLiteral("verticalLayout"), 0, QMargins());
    // A tab's position in m_tabs is also its index in m_customSplits, while the object names count
    // from 1: k = 0 makes tab1.
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k) {
        auto* tab = new CSplitButton(tabColumn);
        tab->setObjectName(QStringLiteral("tab%1").arg(k + 1));
        tabLayout->addWidget(tab);
        m_tabs.append(tab);
    }
    bodyLayout->addWidget(tabColumn);
    QWidget* editorArea = NamedWidget(body, "widget2");
    editorArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* editorLayout = NamedLayout<QVBoxLayout>(editorArea, QStringLiteral("verticalLayout_2"), 0, QMargins());
    m_splitWidget = new CSplitWidget(editorArea);
    m_splitWidget->setObjectName(QStringLiteral("SplitWidget"));
    m_splitWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    editorLayout->addWidget(m_splitWidget);
    bodyLayout->addWidget(editorArea);
    centralLayout->addWidget(body);

    // Confirm and cancel: part of the form, never shown, since every edit is saved at once.
    QWidget* buttonStrip = NamedWidget(centralWidget, "widget_3");
    auto* buttonLayout =
        NamedLayout<QHBoxLayout>(buttonStrip, QStringLiteral("horizontalLayout_3"), 6, QMargins(0, 9, 0, 0));
    buttonLayout->addStretch();
    const std::pair<const char*, QString> buttons[] = {{"btnOk", TranslateText(QStringLiteral("Mosaiq.Ok"))},
                                                       {"btnCancel", TranslateText(QStringLiteral("Mosaiq.Cancel"))}};
    for (const auto& [name, text] : buttons) {
        auto* button = new QPushButton(text, buttonStrip);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(75, 23);
        buttonLayout->addWidget(button);
    }
    centralLayout->addWidget(buttonStrip);
}

void CSegmentationDialog::RefreshTabs()
{
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    for (int k = 0; k < m_tabs.size(); ++k) {
        CSplitButton* tab = m_tabs.at(k);
        const Split_Info_t& split = skin->m_customSplits[k];
        if (k != m_nCurrentTab) {
            tab->SetIcon(skin->DrawSplitPixmap(true, k, QLatin1String(TAB_FILL), QLatin1String(TAB_LINES)));
            tab->SetSelected(false);
        } else {
            tab->SetIcon(CurrentTabPicture(k));
            tab->SetSelected(true);
            Split_Grid_t grid;
            CMosaiqSkin::SplitToGrid(split, grid);
            // The grid goes in before the numbers. The spin boxes can call SetGridSize from
            // setValue, and that must act on the split just loaded, not on the grid of the tab
            // shown before.
            m_splitWidget->SetGrid(grid);
            m_sbxRow->setValue(split.row);
            m_sbxCol->setValue(split.col);
        }
        tab->SetText(QString::number(split.count));
    }
}

void CSegmentationDialog::slot_tabclick()
{
    // Called other than through a tab's signal, the cast gives null, indexOf gives -1 and the
    // click is dropped.
    const int index = static_cast<int>(m_tabs.indexOf(qobject_cast<CSplitButton*>(sender())));
    if (index < 0)
        return;
    // The index changes before the refresh, because RefreshTabs loads the tab it names and
    // slot_update stores any resulting edit under it.
    m_nCurrentTab = index;
    RefreshTabs();
}

// Converts the whole grid back into a split and replaces the current table entry. The entry is
// stored first because the drawing call receives just an index and the writer receives nothing.
// Only the current tab is redrawn here; calling RefreshTabs would load the grid into the widget
// again while it is still reporting its change.
void CSegmentationDialog::slot_update()
{
    Split_Info_t split;
    CMosaiqSkin::GridToSplit(m_splitWidget->Grid(), split);
    CMosaiqSkin::GetInstance()->m_customSplits[m_nCurrentTab] = split;

    CSplitButton* tab = m_tabs.at(m_nCurrentTab);
    tab->SetIcon(CurrentTabPicture(m_nCurrentTab));
    tab->SetText(QString::number(split.count));
    XMLSplitInfo::WriteSplitInfo();
}

// The first argument of SetGridSize picks the direction, 0 for rows and 1 for columns. Nothing is
// stored here; that waits for the widget's sig_update.
void CSegmentationDialog::slot_RowChange(int n)
{
    m_splitWidget->SetGridSize(0, n);
}

void CSegmentationDialog::slot_ColChange(int n)
{
    m_splitWidget->SetGridSize(1, n);
}
