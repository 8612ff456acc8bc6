// The settings dialog's form: the bar of seven buttons beside the scrolled page of seven group
// boxes, and the Apply, Save and Cancel row below.
#include "CSystemConfig.h"

#include "CFileLineEdit.h"
#include "WheelNeedsFocus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Minimum height in pixels of the controls made by Named, so labels, edits and boxes line up
// across a row. Group boxes are made by Group and do not get it.
constexpr int kRowHeight = 23;

// Makes a control as a child of parent, which owns and deletes it. The object name repeats the
// name of the member it is stored in, so a style sheet or findChild can address it; rename both
// together.
template <class Widget>
Widget* Named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setMinimumHeight(kRowHeight);
    return widget;
}

// The fixed size overrides the minimum height that Named sets, so a button made here neither grows
// with its caption nor shrinks with the window.
QPushButton* FixedButton(QWidget* parent, const char* name, QSize size)
{
    auto* button = Named<QPushButton>(parent, name);
    button->setFixedSize(size);
    return button;
}

// The box starts flat, and a builder that wants a full frame turns that off afterwards.
QGroupBox* Group(QWidget* page, const char* name)
{
    auto* group = new QGroupBox(page);
    group->setObjectName(QLatin1String(name));
    group->setFlat(true);
    return group;
}

// The returned layout has no parent yet: the caller must add it to another layout, which then owns
// it. The widgets are already children of their group box, so only their placement is decided
// here. With stretch, spare width goes behind the last widget and the controls keep to the start
// of the row.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    if (stretch)
        row->addStretch();
    return row;
}

} // namespace

// Must run once, before anything touches the control members, which are null until then. It sets
// no captions, choices or values; those are filled in separately, so a new control needs its text
// set outside the form as well.
void CSystemConfig::BuildForm(QWidget* centralWidget)
{
    auto* layout = new QVBoxLayout(centralWidget);
    auto* tabbarwnd = new QWidget(centralWidget);
    tabbarwnd->setObjectName(QStringLiteral("tabbarwnd"));
    auto* tabbarLayout = new QHBoxLayout(tabbarwnd);
    tabbarLayout->setSpacing(0);
    tabbarLayout->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QVBoxLayout;
    bar->setSpacing(0);
    // Same order as m_groups below, because one index stands for both a button and its group:
    // index 3 is btnSystemAndLanguage here and grbSystemAndLanguage there. A group added or moved
    // must change in both lists and in GROUP_COUNT.
    const char* const barNames[GROUP_COUNT] = {"btnBasic",  "btnAlarm", "btnDeviceManager", "btnSystemAndLanguage",
                                               "btnRecord", "btnLogs",  "btnBuckOrRe"};
    for (int i = 0; i < GROUP_COUNT; ++i) {
        m_barButtons[i] = FixedButton(tabbarwnd, barNames[i], QSize(150, 50));
        bar->addWidget(m_barButtons[i]);
    }
    bar->addStretch();
    tabbarLayout->addLayout(bar);

    scrollArea = new QScrollArea(tabbarwnd);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page follows the width of the viewport, which is why the horizontal scroll bar can stay
    // off.
    scrollArea->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // Since the page is resizable, this minimum is what keeps it taller than the viewport: a
    // viewport 600 high leaves 1520 - 600 = 920 pixels to scroll.
    page->setMinimumHeight(1520);
    auto* pageLayout = new QVBoxLayout(page);
    // With no spacing, the top of a group is the heights of those above it plus the top margin.
    // Groups 100 and 150 high put the third at 9 + 250 = 259, and a count in group heights only,
    // as GroupTop is declared to make, gives 250. Spacing here would widen that gap with each
    // group.
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(9, 9, 10, 0);
    // A braced list is evaluated from left to right, so the groups and their controls are created
    // in page order, and Qt's default tab order follows creation.
    m_groups = {BuildBasic(page), BuildAlarm(page),   BuildDevice(page), BuildSystem(page),
                BuildRecord(page), BuildLogs(page), BuildBackup(page)};
    for (QGroupBox* group : m_groups)
        pageLayout->addWidget(group);
    // Takes the height the groups do not need, so they stay packed at the top instead of spreading
    // over the page.
    pageLayout->addStretch();
    // The page was made without a parent and now passes to the scroll area. Its layout has to be
    // in place before this call.
    scrollArea->setWidget(page);
    // Comes after the builders, when the controls already hang below the page.
    WheelNeedsFocus(page);
    tabbarLayout->addWidget(scrollArea);
    layout->addWidget(tabbarwnd);

    // These three are children of the central widget, not of the page, so they stay in view while
    // the page scrolls.
    btnApple = FixedButton(centralWidget, "btnApple", QSize(75, 23));
    btnSave = FixedButton(centralWidget, "btnSave", QSize(75, 23));
    btnCancel = FixedButton(centralWidget, "btnCancel", QSize(75, 23));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(btnApple);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Possible only after BuildAlarm has created the field. The path fields of BuildRecord keep
    // their default mode.
    lineSoundPath->m_mode = CFileLineEdit::WAV_FILE_MODE;
    // Radio buttons with the same parent exclude one another by default. The picture and record
    // buttons share grbRecord, so without separate button groups choosing MP4 would clear JPEG.
    m_maxGroup = new QButtonGroup(this);
    m_pictureGroup = new QButtonGroup(this);
    m_recordGroup = new QButtonGroup(this);
    for (QRadioButton* button : {rdbFullScreen, rdbMaxWindow})
        m_maxGroup->addButton(button);
    for (QRadioButton* button : {rdbJPEG, rdbBMP})
        m_pictureGroup->addButton(button);
    // No ids are given, so Qt assigns negative ones from -2 down: AVI -2, MP4 -3, H264 -4. They
    // are not the record type numbers of SetRecordType and must not be stored as such.
    for (QRadioButton* button : {rdbAVi, rdbMP4, rdbH264})
        m_recordGroup->addButton(button);
}

QGroupBox* CSystemConfig::BuildBasic(QWidget* page)
{
    QGroupBox* group = Group(page, "grbBasic");
    labInit = Named<QLabel>(group, "labInit");
    cmbInit = Named<QComboBox>(group, "cmbInit");
    ckbAutoStart = Named<QCheckBox>(group, "ckbAutoStart");
    ckbAutoLogin = Named<QCheckBox>(group, "ckbAutoLogin");
    ckbRecordePlan = Named<QCheckBox>(group, "ckbRecordePlan");
    ckbRecoveryPreview = Named<QCheckBox>(group, "ckbRecoveryPreview");
    labReplayTime = Named<QLabel>(group, "labReplayTime");
    cmbReplayTime = Named<QComboBox>(group, "cmbReplayTime");
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(Row({labInit, cmbInit}, true));
    for (QWidget* box : {ckbAutoStart, ckbAutoLogin, ckbRecordePlan, ckbRecoveryPreview})
        layout->addWidget(box);
    layout->addLayout(Row({labReplayTime, cmbReplayTime}, true));
    return group;
}

QGroupBox* CSystemConfig::BuildAlarm(QWidget* page)
{
    QGroupBox* group = Group(page, "grbAlarm");
    ckbAlarmSound = Named<QCheckBox>(group, "ckbAlarmSound");
    ckbEmap = Named<QCheckBox>(group, "ckbEmap");
    ckbAcceptAll = Named<QCheckBox>(group, "ckbAcceptAll");
    ckbEventDialog = Named<QCheckBox>(group, "ckbEventDialog");
    labAlarmType = Named<QLabel>(group, "labAlarmType");
    cmbAlarmType = Named<QComboBox>(group, "cmbAlarmType");
    cmbAlarmType->setMinimumWidth(100);
    labSoundPath = Named<QLabel>(group, "labSoundPath");
    // One field serves every alarm type, while m_strSoundPath holds a path for each, so it can
    // show just one of them at a time.
    lineSoundPath = Named<CFileLineEdit>(group, "lineSoundPath");
    btnSound = Named<QPushButton>(group, "btnSound");
    btnSound->setMinimumHeight(0);
    // Smaller than the row height that Named sets as a minimum.
    btnSound->setFixedSize(18, 18);
    auto* layout = new QGridLayout(group);
    int row = 0;
    for (QWidget* box : {ckbAlarmSound, ckbEmap, ckbAcceptAll, ckbEventDialog})
        layout->addWidget(box, row++, 0);
    // A grid of its own, so its columns do not depend on the check boxes above. Column 2 takes the
    // spare width: the path spans it and grows, while the alarm type box stays narrow.
    auto* sounds = new QGridLayout;
    sounds->addWidget(labAlarmType, 0, 0);
    sounds->addWidget(cmbAlarmType, 0, 1);
    sounds->setColumnStretch(2, 1);
    sounds->addWidget(labSoundPath, 1, 0);
    sounds->addWidget(lineSoundPath, 1, 1, 1, 2);
    sounds->addWidget(btnSound, 1, 3);
    // The four check boxes used rows 0 to 3, so row is 4 here.
    layout->addLayout(sounds, row, 0);
    return group;
}

QGroupBox* CSystemConfig::BuildDevice(QWidget* page)
{
    QGroupBox* group = Group(page, "grbDeviceManager");
    // Undoes the flat look that Group gives.
    group->setFlat(false);
    group->setMinimumHeight(60);
    ckbAutoFill = Named<QCheckBox>(group, "ckbAutoFill");
    labPort = Named<QLabel>(group, "labPort");
    linePort = Named<QLineEdit>(group, "linePort");
    labUserName = Named<QLabel>(group, "labUserName");
    lineUserName = Named<QLineEdit>(group, "lineUserName");
    labPassWord = Named<QLabel>(group, "labPassWord");
    linePassWord = Named<QLineEdit>(group, "linePassWord");
    // Masks the display only; text() still returns the characters as typed.
    linePassWord->setEchoMode(QLineEdit::Password);
    auto* layout = new QGridLayout(group);
    layout->addWidget(ckbAutoFill, 0, 0, 1, 2);
    const std::pair<QLabel*, QLineEdit*> rows[] = {{labPort, linePort}, {labUserName, lineUserName}, {labPassWord, linePassWord}};
    int row = 1;
    for (const auto& [label, edit] : rows) {
        edit->setMaximumWidth(200);
        layout->addWidget(label, row, 0);
        // The label is placed first and the edit then advances row, so both share a line: rows 1
        // to 3, below the check box in row 0.
        layout->addWidget(edit, row++, 1);
    }
    // Column 2 holds no widget and absorbs the spare width, which keeps the fields next to their
    // labels.
    layout->setColumnStretch(2, 1);
    return group;
}

QGroupBox* CSystemConfig::BuildSystem(QWidget* page)
{
    QGroupBox* group = Group(page, "grbSystemAndLanguage");
    ckbCheckTime = Named<QCheckBox>(group, "ckbCheckTime");
    labCheckTime = Named<QLabel>(group, "labCheckTime");
    cmbCheckTime = Named<QComboBox>(group, "cmbCheckTime");
    timeeditCheckTime = Named<QTimeEdit>(group, "timeeditCheckTime");
    // Hours and minutes on a 24-hour clock, without a leading zero: 9:05, 17:30. Seconds cannot be
    // edited.
    timeeditCheckTime->setDisplayFormat(QStringLiteral("H:mm"));
    btnCheckTime = Named<QPushButton>(group, "btnCheckTime");
    btnCheckTime->setMinimumWidth(75);
    labLanguage = Named<QLabel>(group, "labLanguage");
    cmbLanguage = Named<QComboBox>(group, "cmbLanguage");
    labhint = Named<QLabel>(group, "labhint");
    labMaxtype = Named<QLabel>(group, "labMaxtype");
    rdbFullScreen = Named<QRadioButton>(group, "rdbFullScreen");
    rdbMaxWindow = Named<QRadioButton>(group, "rdbMaxWindow");
    auto* layout = new QVBoxLayout(group);
    QHBoxLayout* check = Row({ckbCheckTime}, true);
    // The inner row follows the stretch of the outer one and ends with its own, so spare width
    // falls on both sides of the time controls.
    check->addLayout(Row({labCheckTime, cmbCheckTime, timeeditCheckTime}, true));
    layout->addLayout(check);
    layout->addLayout(Row({btnCheckTime}, true));
    layout->addLayout(Row({labLanguage, cmbLanguage, labhint}, true));
    layout->addLayout(Row({labMaxtype, rdbFullScreen, rdbMaxWindow}, true));
    return group;
}

QGroupBox* CSystemConfig::BuildRecord(QWidget* page)
{
    QGroupBox* group = Group(page, "grbRecord");
    auto* layout = new QGridLayout(group);
    // Label and edit are references to the member pointers, so the call fills the members
    // themselves. The edit spans columns 1 to 6, over the radio button columns used further down.
    const auto pathRow = [&](int row, QLabel*& label, const char* labelName, CFileLineEdit*& edit, const char* editName) {
        label = Named<QLabel>(group, labelName);
        edit = Named<CFileLineEdit>(group, editName);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1, 1, 6);
    };
    pathRow(0, labPicturePath, "labPicturePath", linePicturePath, "linePicturePath");
    pathRow(1, labHandleRdPath, "labHandleRdPath", lineHandleRdPath, "lineHandleRdPath");
    pathRow(2, labRemoteRdPath, "labRemoteRdPath", lineRemoteRdPath, "lineRemoteRdPath");
    pathRow(3, labBackupRdPath, "labBackupRdPath", lineBackupRdPath, "lineBackupRdPath");

    labPicType = Named<QLabel>(group, "labPicType");
    rdbJPEG = Named<QRadioButton>(group, "rdbJPEG");
    rdbBMP = Named<QRadioButton>(group, "rdbBMP");
    layout->addWidget(labPicType, 4, 0);
    layout->addWidget(rdbJPEG, 4, 1);
    layout->addWidget(rdbBMP, 4, 2);
    labRecordType = Named<QLabel>(group, "labRecordType");
    rdbH264 = Named<QRadioButton>(group, "rdbH264");
    rdbMP4 = Named<QRadioButton>(group, "rdbMP4");
    rdbAVi = Named<QRadioButton>(group, "rdbAVi");
    layout->addWidget(labRecordType, 5, 0);
    layout->addWidget(rdbH264, 5, 1);
    layout->addWidget(rdbMP4, 5, 2);
    layout->addWidget(rdbAVi, 5, 3);

    const auto spinRow = [&](int row, QLabel*& label, const char* labelName, QSpinBox*& spin, const char* spinName,
                             int maximum) {
        label = Named<QLabel>(group, labelName);
        spin = Named<QSpinBox>(group, spinName);
        // Qt's default maximum is 99, too low for the two intervals. A value set from outside the
        // range is clamped: 150 loaded into a 0 to 120 box becomes 120, and reading the box back
        // gives 120.
        spin->setRange(0, maximum);
        layout->addWidget(label, row, 0);
        layout->addWidget(spin, row, 1);
    };
    spinRow(6, labMinLimitSpace, "labMinLimitSpace", spbMinLimitSpace, "spbMinLimitSpace", 99);
    spinRow(7, labHandlePackInterval, "labHandlePackInterval", spbHandlePackInterval, "spbHandlePackInterval", 120);
    spinRow(8, labTimePackInterval, "labTimePackInterval", spbTimePackInterval, "spbTimePackInterval", 120);
    ckbisCover = Named<QCheckBox>(group, "ckbisCover");
    layout->addWidget(ckbisCover, 9, 0, 1, 3);
    // Only the last column spanned by the paths stretches, so they widen while the radio buttons
    // and spin boxes stay close to their labels.
    layout->setColumnStretch(6, 1);
    return group;
}

QGroupBox* CSystemConfig::BuildLogs(QWidget* page)
{
    QGroupBox* group = Group(page, "grbLogs");
    group->setFocusPolicy(Qt::NoFocus);
    // A context menu request on the box is left to its parent widget.
    group->setContextMenuPolicy(Qt::NoContextMenu);
    labAlarmLogSV = Named<QLabel>(group, "labAlarmLogSV");
    spbAlarmLogSV = Named<QSpinBox>(group, "spbAlarmLogSV");
    labSysLogSV = Named<QLabel>(group, "labSysLogSV");
    spbSysLogSV = Named<QSpinBox>(group, "spbSysLogSV");
    for (QSpinBox* spin : {spbAlarmLogSV, spbSysLogSV})
        spin->setRange(0, 99);
    auto* layout = new QHBoxLayout(group);
    layout->addLayout(Row({labAlarmLogSV, spbAlarmLogSV, labSysLogSV, spbSysLogSV}, true));
    return group;
}

QGroupBox* CSystemConfig::BuildBackup(QWidget* page)
{
    QGroupBox* group = Group(page, "grbBuckOrRe");
    group->setMinimumHeight(50);
    btnBackup = Named<QPushButton>(group, "btnBackup");
    btnRestore = Named<QPushButton>(group, "btnRestore");
    for (QPushButton* button : {btnBackup, btnRestore})
        button->setMinimumWidth(75);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(50, 9, 9, 9);
    layout->addLayout(Row({btnBackup, btnRestore}, true));
    return group;
}
