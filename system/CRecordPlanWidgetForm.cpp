// The record plan page's form: the left column with the state and the two tab buttons, and the
// stacked channel and schedule pages. The style sheet addresses the object names.
#include "CRecordPlanWidget.h"

#include "BackupCommands.h"
#include "BackupStatusFile.h"
#include "CBackupStatusList.h"
#include "CChannelWidget.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CIconButton.h"
#include "CLoginDeviceTree.h"
#include "CRecordTimeWidget.h"
#include "IBackupControl.h"
#include "NamedWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One minimum height for the run frame and both tab buttons, so the three start out as equal rows
// in the left column.
constexpr int kTabButtonHeight_px = 45;

} // namespace

// Builds the whole page from nothing, so it is meant to run once. The members that the builders
// hand on, m_pContext, m_pBackup and m_pStore, must be set before it is called, because the child
// widgets take them at construction.
void CRecordPlanWidget::BuildForm()
{
    setObjectName(QStringLiteral("CRecordPlanWidget"));
    resize(783, 544);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = Named<QWidget>(this, "centralWidget");
    layout->addWidget(centralWidget);
    auto* centralLayout = new QHBoxLayout(centralWidget);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(11, 11, 11, 11);
    centralLayout->addWidget(BuildLeftColumn());

    // The stack has to exist before the two page builders run, since both use m_stackedWidget as
    // the parent of their page.
    m_stackedWidget = Named<QStackedWidget>(centralWidget, "stackedWidget");
    // The order of the two calls fixes the page numbers: the channel page is index 0 and the
    // schedule page index 1.
    m_stackedWidget->addWidget(BuildChannelPage());
    m_stackedWidget->addWidget(BuildSchedulePage());
    // Stretch 1 gives the stack the spare width, while the left column, added without a stretch,
    // stays near its own size.
    centralLayout->addWidget(m_stackedWidget, 1);
}

QWidget* CRecordPlanWidget::BuildLeftColumn()
{
    auto* column = Named<QWidget>(this, "TabWidget");
    column->setMinimumWidth(180);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_frame = Named<QFrame>(column, "frame");
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setMinimumHeight(kTabButtonHeight_px);
    auto* runRow = new QHBoxLayout(m_frame);
    m_labRun = Named<QLabel>(m_frame, "labRun");
    runRow->addWidget(m_labRun);
    m_btnRun = Named<QPushButton>(m_frame, "btnRun");
    m_btnRun->setFixedSize(36, 18);
    runRow->addWidget(m_btnRun);
    layout->addWidget(m_frame);

    m_btnChannelManagement = Named<CIconButton>(column, "btnChannelManagement");
    m_btnRecordPlan = Named<CIconButton>(column, "btnRecordPlan");
    for (CIconButton* tab : {m_btnChannelManagement, m_btnRecordPlan}) {
        tab->setMinimumHeight(kTabButtonHeight_px);
        layout->addWidget(tab);
    }
    // What the backup program says it is doing with each plan channel.
    m_labBackupStatus = Named<QLabel>(column, "labBackupStatus");
    layout->addSpacing(8);
    layout->addWidget(m_labBackupStatus);
    // The list gets functions instead of values, so path, state and port are read afresh at each
    // call and a changed record path is picked up. The lambdas copy the pointers and not this, so
    // both objects must live as long as the list. Without a backup control the port is 0.
    m_listBackupStatus = new CBackupStatusList(
        column, [context = m_pContext] { return BackupStatusFilePath(context->m_strBackupRecordPath); },
        [context = m_pContext] { return context->m_nBackupState.load() != kBackupNotRunning; },
        [backup = m_pBackup] { return backup ? backup->BackupControlPort() : quint16(0); });
    // What the program tells beyond its channels (why it stopped for space, what it cannot write),
    // whole however long, above them.
    m_labBackupNotes = Named<QLabel>(column, "labBackupNotes");
    m_labBackupNotes->setWordWrap(true);
    m_labBackupNotes->setContentsMargins(18, 0, 4, 4);
    m_labBackupNotes->setStyleSheet(QStringLiteral("color: #d04030;"));
    // Hidden from the start, because the label is shown only by a NotesChanged with text; until
    // then it takes no room in the column.
    m_labBackupNotes->hide();
    // The label is the receiver, so the connection ends with it and the lambda can't reach a
    // deleted label. An empty text hides the label again.
    connect(m_listBackupStatus, &CBackupStatusList::NotesChanged, m_labBackupNotes,
            [label = m_labBackupNotes](const QString& text) {
                label->setText(text);
                label->setVisible(!text.isEmpty());
            });
    layout->addWidget(m_labBackupNotes);
    // Added after the notes although it was created before them: the layout order decides what
    // stands on top. Its stretch of 1 beats the 0 of the spacer below whenever the list is
    // visible.
    layout->addWidget(m_listBackupStatus, 1);
    // Holds the tabs up while the program is not running and the list is hidden.
    layout->addStretch(0);
    return column;
}

QWidget* CRecordPlanWidget::BuildChannelPage()
{
    auto* page = Named<QWidget>(m_stackedWidget, "page");
    auto* layout = new QHBoxLayout(page);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    m_pTreeWidget = new CLoginDeviceTree(page, 0);
    m_pTreeWidget->setObjectName(QStringLiteral("treeWidget"));
    // The tree keeps 210 pixels at any window size, and the panel beside it, added with stretch 1,
    // takes the rest.
    m_pTreeWidget->setFixedWidth(210);
    layout->addWidget(m_pTreeWidget);

    auto* panel = Named<QWidget>(page, "widget_3");
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setSpacing(6);
    panelLayout->setContentsMargins(11, 11, 11, 11);
    m_pChannelWidget = new CChannelWidget(m_pStore, panel);
    m_pChannelWidget->setObjectName(QStringLiteral("ChannelWidget"));
    m_pChannelWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panelLayout->addWidget(m_pChannelWidget, 1);
    auto* saveRow = new QHBoxLayout;
    // The expanding spacer pushes the save button to the right edge. The layout owns the spacer
    // once it is added.
    saveRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnSave = Named<QPushButton>(panel, "btnSave");
    m_btnSave->setMinimumSize(75, 23);
    saveRow->addWidget(m_btnSave);
    panelLayout->addLayout(saveRow);
    layout->addWidget(panel, 1);
    return page;
}

QWidget* CRecordPlanWidget::BuildSchedulePage()
{
    auto* page = Named<QWidget>(m_stackedWidget, "page_2");
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    // The editor reads the week in its constructor, so the store has to hold the loaded plan by
    // now. It keeps the bare pointer to the period manager, which therefore must outlive this
    // page.
    m_pTimeWidget = new CRecordTimeWidget(&m_pStore->GetBackupPeriodManager(), page);
    // Replaces the object name that the editor gave itself in its own BuildForm, so style rules
    // have to use this one.
    m_pTimeWidget->setObjectName(QStringLiteral("TimeWidget"));
    layout->addWidget(m_pTimeWidget);
    return page;
}
