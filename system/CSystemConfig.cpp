// The settings dialog: its texts, the values loaded from the context, the enabling rules, the
// alarm sounds, the bar that scrolls the page and follows it, and Apply, Save and Cancel.
#include "CSystemConfig.h"

#include "CFileLineEdit.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "ISystemConfigHost.h"
#include "SystemConfigValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSoundEffect>
#include <QSpinBox>
#include <QTimeEdit>
#include <QUrl>

namespace {

// The order is that of m_barButtons and m_groups: SetTexts gives entry i to both the bar button
// and the group box with that index, and scrolling relies on the same match.
const char* const kGroupKeys[CSystemConfig::GROUP_COUNT] = {
    LANG_KEY("Main.Basic Config"),   LANG_KEY("Main.Alarm Setting"), LANG_KEY("Main.Device Manager"),
    LANG_KEY("Main.System And Language"), LANG_KEY("Main.Record store"), LANG_KEY("Main.Logs Config"),
    LANG_KEY("Main.Buckup/Restore"),
};

// One entry of the alarm type list. The number is the index into m_strSoundPath and travels as the
// item's data, because the place in the list differs from it: the Face entry stands at index 4 and
// carries 11.
struct AlarmTypeItem
{
    const char* key;
    int number;
};
// The types an operator sets a sound for; slots 6, 9 and 10 have none and are never shown.
const AlarmTypeItem kAlarmTypes[] = {
    {LANG_KEY("Main.Motion"), 1},     {LANG_KEY("Main.Shleter"), 2},      {LANG_KEY("Main.Video lost"), 3},
    {LANG_KEY("Main.Analyze"), 8},    {LANG_KEY("Main.Face"), 11},        {LANG_KEY("Main.Human"), 12},
    {LANG_KEY("Main.AlarmSensor"), 0}, {LANG_KEY("Main.DiskFull"), 4},    {LANG_KEY("Main.DiskError"), 5},
    {LANG_KEY("Main.Disconnect"), 7},
};

// The position in the list is the settings value: m_nInitPage 1 selects the second entry.
const char* const kInitPages[] = {LANG_KEY("Main.New page"), LANG_KEY("Main.Preview"), LANG_KEY("Main.Resume last page")};
const char* const kReplayTimes[] = {LANG_KEY("Main.1Minutes"),  LANG_KEY("Main.5Minutes"),  LANG_KEY("Main.10Minutes"),
                                    LANG_KEY("Main.15Minutes"), LANG_KEY("Main.30Minutes"), LANG_KEY("Main.60Minutes")};
// The position is the value of m_nCheckDate: 0 is every day, 1 Monday and so on to 7 for Sunday.
// The record plan counts its days differently, from 0 for Sunday.
const char* const kCheckDays[] = {LANG_KEY("Main.Everyday"),  LANG_KEY("Main.Monday"),   LANG_KEY("Main.Tuesday"),
                                  LANG_KEY("Main.Wednesday"), LANG_KEY("Main.Thursday"), LANG_KEY("Main.Friday"),
                                  LANG_KEY("Main.SaturDay"),  LANG_KEY("Main.SunDay")};

// Every drop-down row is 24 pixels high: the item icons are 1 x 24 and transparent.
void AddItem(QComboBox* combo, const QString& text, const QVariant& data = QVariant())
{
    // Made on the first call and then shared by all lists. It can't be a global, because a QPixmap
    // needs the running GUI application.
    static const QIcon rowIcon = [] {
        QPixmap pixmap(1, 24);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    combo->setIconSize(QSize(1, 24));
    combo->addItem(rowIcon, text, data);
}

template <size_t N>
void AddItems(QComboBox* combo, const char* const (&keys)[N])
{
    for (const char* key : keys)
        AddItem(combo, TranslateKey(QLatin1String(key)));
}

// An index outside the list keeps the entry shown, so no list is ever left without one.
void SelectIndex(QComboBox* combo, int index)
{
    // This also covers findData, which gives -1 for a value that isn't in the list.
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

// Handles labels and everything derived from QAbstractButton, so push buttons, check boxes and
// radio buttons. A widget of another kind is left without a text and without a message.
void SetText(QWidget* widget, const char* key)
{
    const QString text = TranslateKey(QLatin1String(key));
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

} // namespace

CSystemConfig::CSystemConfig(QWidget* parent, CGlobalContext& context, ISystemConfigHost& host)
    : CTitleDialog(parent, true)
    , m_context(context)
    , m_host(host)
{
    // The order of the steps matters: the form creates the widgets, SetTexts fills the lists,
    // ShowSettings can then select entries in them, and Connect comes last so that showing the
    // first values triggers no slot.
    BuildForm(AddContentForm(QStringLiteral("CSystemConfigClass"), QSize(800, 600)));
    SetTitle(TranslateKey(QStringLiteral("Main.System Config")));
    SetSelectedButton(0);
    SetTexts();
    // The device defaults start enabled whatever ckbAutoFill shows: only a change of the box
    // applies its rule, so it is connected after the first values are shown.
    ShowSettings(m_context);
    Connect();
}

CSystemConfig::~CSystemConfig() = default;

void CSystemConfig::SetTexts()
{
    for (int i = 0; i < GROUP_COUNT; ++i) {
        const QString text = TranslateKey(QLatin1String(kGroupKeys[i]));
        m_barButtons[i]->setText(text);
        m_groups[i]->setTitle(text);
    }
    // The widget pointers are read when this table is built, so it has to stay a local one that is
    // made after the form exists.
    const std::pair<QWidget*, const char*> texts[] = {
        {labInit, LANG_KEY("Main.Initial Page:")},
        {ckbAutoStart, LANG_KEY("Main.Start With the OS")},
        {ckbAutoLogin, LANG_KEY("Main.Auto Login")},
        {ckbRecordePlan, LANG_KEY("Main.Start time record")},
        {ckbRecoveryPreview, LANG_KEY("Main.Restor the preview")},
        {labReplayTime, LANG_KEY("Main.Instantly replay time:")},
        {ckbAlarmSound, LANG_KEY("Main.Pop the alarm dialog")},
        {ckbEmap, LANG_KEY("Main.Pop EmapDialog")},
        {ckbAcceptAll, LANG_KEY("Main.Accept undeplyed alarm")},
        {ckbEventDialog, LANG_KEY("Main.Show Floating Window")},
        {labAlarmType, LANG_KEY("Main.Alarm Type:")},
        {labSoundPath, LANG_KEY("Main.Wav File Path:")},
        {ckbAutoFill, LANG_KEY("Main.Auto fill Port,Username and Password")},
        {labPort, LANG_KEY("Main.Port:")},
        {labUserName, LANG_KEY("Main.Username:")},
        {labPassWord, LANG_KEY("Main.Password:")},
        {ckbCheckTime, LANG_KEY("Main.Check Time Enable")},
        {labCheckTime, LANG_KEY("Main.Time To Check:")},
        {btnCheckTime, LANG_KEY("Main.Check Time")},
        {labLanguage, LANG_KEY("Main.Language:")},
        {labhint, LANG_KEY("Main.Active after ReStart")},
        {labMaxtype, LANG_KEY("Main.Maximum Behaviour:")},
        {rdbFullScreen, LANG_KEY("Main.Full Sereen")},
        {rdbMaxWindow, LANG_KEY("Main.Mainum Window")},
        {labPicturePath, LANG_KEY("Main.Picture Path:")},
        {labHandleRdPath, LANG_KEY("Main.Manual Recording Path:")},
        {labRemoteRdPath, LANG_KEY("Main.Device Recording Path:")},
        {labBackupRdPath, LANG_KEY("Main.Time/Alaem record Path:")},
        {labPicType, LANG_KEY("Main.Snap Picture Type:")},
        {labRecordType, LANG_KEY("Main.Save Record Type:")},
        {labMinLimitSpace, LANG_KEY("Main.Min Limit Space(GB):")},
        {labHandlePackInterval, LANG_KEY("Main.Handle Pack Interval(Minute):")},
        {labTimePackInterval, LANG_KEY("Main.Time Pack Interval(Minute):")},
        {ckbisCover, LANG_KEY("Main.Covers Video File")},
        {labAlarmLogSV, LANG_KEY("Main.Alarm Logs Storage Time:")},
        {labSysLogSV, LANG_KEY("Main.System Logs Storage Time:")},
        {btnBackup, LANG_KEY("Main.Backup")},
        {btnRestore, LANG_KEY("Main.Restore")},
        {btnApple, LANG_KEY("Main.Apple")},
        {btnSave, LANG_KEY("Main.Save")},
        {btnCancel, LANG_KEY("Main.Cancel")},
    };
    for (const auto& [widget, key] : texts)
        SetText(widget, key);
    // Format names, the same in every language.
    rdbJPEG->setText(QStringLiteral("JPEG"));
    rdbBMP->setText(QStringLiteral("BMP"));
    rdbH264->setText(QStringLiteral("H26X"));
    rdbMP4->setText(QStringLiteral("MP4"));
    rdbAVi->setText(QStringLiteral("AVI"));

    // The lists are appended to and not cleared first, so a second call of SetTexts would show
    // each entry twice.
    AddItems(cmbInit, kInitPages);
    AddItems(cmbReplayTime, kReplayTimes);
    AddItems(cmbCheckTime, kCheckDays);
    for (const AlarmTypeItem& type : kAlarmTypes)
        AddItem(cmbAlarmType, TranslateKey(QLatin1String(type.key)), type.number);
    FillLanguages();
}

void CSystemConfig::FillLanguages()
{
    const CInitLanguage* languages = CInitLanguage::GetInstance();
    QString name;
    for (int i = 0;; ++i) {
        // The number of languages isn't asked for; the first index that yields an empty name ends
        // the list.
        languages->GetLanguageName(i, name);
        if (name.isEmpty())
            break;
        // The translated name is shown and the plain one kept as data, so the saved language is
        // found again whatever language the dialog is shown in.
        AddItem(cmbLanguage, TranslateKey(name), name);
    }
}

// Copies the settings into the widgets, without writing to the settings. Values that no list or
// button group knows leave the widget's present choice standing.
void CSystemConfig::ShowSettings(const CConfigSettings& s)
{
    SelectIndex(cmbInit, s.m_nInitPage);
    ckbAutoStart->setChecked(s.m_bAutoPower);
    ckbAutoLogin->setChecked(s.m_bAutoLogin);
    ckbRecordePlan->setChecked(s.m_bStartRecordPlan);
    ckbRecoveryPreview->setChecked(s.m_bRecoverPreview);
    cmbReplayTime->setCurrentIndex(ReplayTimeIndex(s.m_nReplayTime));

    ckbAlarmSound->setChecked(s.m_bPopDialog);
    ckbEmap->setChecked(s.m_bPopEmap);
    ckbAcceptAll->setChecked(s.m_bAcceptAll);
    ckbEventDialog->setChecked(s.m_bEventDialog);
    // The sound paths must be in place before the next call, which shows the path of the selected
    // alarm type. That call is made by hand because the signals aren't connected yet while the
    // dialog is being constructed.
    m_strSoundPath = s.m_strAlarmSound;
    slot_currentIndexChanged(0);

    ckbAutoFill->setChecked(s.m_bAutoFill);
    linePort->setText(s.m_strPort);
    lineUserName->setText(s.m_strUserName);
    linePassWord->setText(s.m_strPassWord);

    ckbCheckTime->setChecked(s.m_bIsCheck);
    // Applies the enabling rule at once, since at construction the box isn't connected and
    // setChecked alone would leave the time fields as they were. The argument is ignored.
    slo_ckbCheckTime_stateChanged(0);
    SelectIndex(cmbCheckTime, s.m_nCheckDate);
    // A text that doesn't match the format gives an invalid time, and the editor then keeps the
    // time it already shows.
    const QTime checkTime = QTime::fromString(s.m_strCheckTime, CheckTimeFormat());
    if (checkTime.isValid())
        timeeditCheckTime->setTime(checkTime);
    SelectIndex(cmbLanguage, cmbLanguage->findData(s.m_strLanguage));
    (s.m_bMaxtype ? rdbFullScreen : rdbMaxWindow)->setChecked(true);

    linePicturePath->setText(s.m_strPicturePath);
    lineHandleRdPath->setText(s.m_strHandleRecordPath);
    lineRemoteRdPath->setText(s.m_strRemoteRecordPath);
    lineBackupRdPath->setText(s.m_strBackupRecordPath);
    SetPictureType(s.m_nPictureType);
    SetRecordType(s.m_nRecordType);
    spbMinLimitSpace->setValue(s.m_nMiniLimitSpace);
    spbHandlePackInterval->setValue(s.m_nHandlePackInterval);
    spbTimePackInterval->setValue(s.m_nTimePackInterval);
    ckbisCover->setChecked(s.m_bIsCover);

    spbAlarmLogSV->setValue(s.m_nAlarmLogSaveTime);
    spbSysLogSV->setValue(s.m_nSystemLogSaveTime);
}

// 0 is JPEG and 1 is BMP; any other number changes nothing.
void CSystemConfig::SetPictureType(int type)
{
    if (type == 0)
        rdbJPEG->setChecked(true);
    else if (type == 1)
        rdbBMP->setChecked(true);
}

// The numbers are 0 for H26X, 1 for AVI and 2 for MP4. They are stored values, so the buttons may
// be rearranged but the numbers must stay.
void CSystemConfig::SetRecordType(int type)
{
    if (type == 0)
        rdbH264->setChecked(true);
    else if (type == 1)
        rdbAVi->setChecked(true);
    else if (type == 2)
        rdbMP4->setChecked(true);
}

void CSystemConfig::Connect()
{
    // These two connections work as a pair: choosing a type puts its path into the line, and
    // editing the line stores the path under the chosen type.
    connect(cmbAlarmType, &QComboBox::currentIndexChanged, this, &CSystemConfig::slot_currentIndexChanged);
    connect(lineSoundPath, &QLineEdit::textChanged, this, &CSystemConfig::slot_textChange);
    connect(btnSound, &QPushButton::clicked, this, &CSystemConfig::slot_btnSoundclick);
    connect(btnCheckTime, &QPushButton::clicked, this, &CSystemConfig::slot_btnCheckTimeClick);
    connect(btnBackup, &QPushButton::clicked, this, &CSystemConfig::slot_btnBackupClick);
    connect(btnRestore, &QPushButton::clicked, this, &CSystemConfig::slot_btnRestoreClick);

    // Created before valueChanged is connected, because slo_valueChang reads the animation's state
    // without a null check. It drives the scroll bar's value property, so an animated scroll sends
    // the same signal as a scroll by hand.
    m_pScrollAnimation = new QPropertyAnimation(scrollArea->verticalScrollBar(), "value", this);
    connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &CSystemConfig::slo_valueChang);
    connect(ckbAutoFill, &QCheckBox::stateChanged, this, &CSystemConfig::slo_ckbAutoFill_stateChanged);
    connect(ckbCheckTime, &QCheckBox::stateChanged, this, &CSystemConfig::slo_ckbCheckTime_stateChanged);
    for (QPushButton* button : m_barButtons)
        connect(button, &QPushButton::clicked, this, &CSystemConfig::btnclick);
    connect(btnApple, &QPushButton::clicked, this, &CSystemConfig::btnApple_click);
    connect(btnSave, &QPushButton::clicked, this, &CSystemConfig::btnSave_click);
    connect(btnCancel, &QPushButton::clicked, this, &CSystemConfig::btnCancel_click);
}

int CSystemConfig::GroupTop(int index) const
{
    // The top of a group is the sum of the heights above it: with heights of 200, 150 and 300,
    // group 2 starts at 350. Gaps between the groups aren't counted, so any spacing in the page's
    // layout would shift the result. Heights are read at each call and follow a changed layout.
    int top = 0;
    for (int i = 0; i < index && i < GROUP_COUNT; ++i)
        top += m_groups[i]->height();
    return top;
}

void CSystemConfig::slo_valueChang(int value)
{
    // The scroll a bar button started leaves that button selected, also where the page cannot
    // bring its group to the top: the group shown at the top was selected then, and the button
    // under the pointer looked selected as well.
    if (m_pScrollAnimation->state() == QAbstractAnimation::Running)
        return;
    int index = 0;
    // Finds the last group whose top is at or above the scroll position. With tops at 0, 200 and
    // 350, a value of 250 selects group 1 and 350 selects group 2. The bound makes the last group
    // the answer for everything further down.
    while (index < GROUP_COUNT - 1 && value >= GroupTop(index + 1))
        ++index;
    SetSelectedButton(index);
}

void CSystemConfig::btnclick()
{
    int index = 0;
    // The last button is never compared: if none of the others sent the signal, it is taken as the
    // sender.
    while (index < GROUP_COUNT - 1 && sender() != m_barButtons[index])
        ++index;
    // The animation is started before the button is selected, so it is already running when the
    // first value changes arrive and slo_valueChang ignores them.
    ScrollPageTo(GroupTop(index));
    SetSelectedButton(index);
}

void CSystemConfig::ScrollPageTo(int y)
{
    // start() does nothing on a running animation, so a second click during a scroll has to stop
    // the first one. The new scroll then begins at the position reached so far and doesn't jump.
    m_pScrollAnimation->stop();
    m_pScrollAnimation->setDuration(kScroll_ms);
    m_pScrollAnimation->setStartValue(scrollArea->verticalScrollBar()->value());
    // The target may lie beyond the scroll bar's maximum for the last groups; the bar limits the
    // value itself and stops at the end of the page.
    m_pScrollAnimation->setEndValue(y);
    m_pScrollAnimation->start();
}

void CSystemConfig::SetSelectedButton(int index)
{
    const QString skin = m_context.m_strSkinPath;
    const QString colour = m_context.m_nStyle == 1 ? QStringLiteral("b1b1b1") : QStringLiteral("787878");
    // A button under the pointer brightens its text only: with the selected button's picture it
    // looked like a second selected page.
    const QString unselected = QStringLiteral("QPushButton{border-image: url(%1/TabImages/itemuncheck.png);color:#%2;}"
                                              "QPushButton:hover{color:#FFFFFF;}")
                                   .arg(skin, colour);
    // All buttons are reset first and one is marked afterwards, so two can't look selected. An
    // index out of range leaves none marked.
    for (QPushButton* button : m_barButtons)
        button->setStyleSheet(unselected);
    if (index >= 0 && index < GROUP_COUNT)
        m_barButtons[index]->setStyleSheet(
            QStringLiteral("QPushButton{border-image: url(%1/TabImages/itemcheck.png);color:#ffffff;}").arg(skin));
}

void CSystemConfig::slo_ckbCheckTime_stateChanged(int)
{
    // Read from the box and not from the signal's argument, which lets ShowSettings call this
    // directly. The button that checks the time at once isn't in the list and stays usable.
    const bool enabled = ckbCheckTime->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(labCheckTime), static_cast<QWidget*>(cmbCheckTime),
                            static_cast<QWidget*>(timeeditCheckTime)})
        widget->setEnabled(enabled);
}

void CSystemConfig::slo_ckbAutoFill_stateChanged(int)
{
    // Labels are switched together with their fields, so a disabled row is greyed as a whole. The
    // texts stay in the fields and reappear usable when the box is ticked again.
    const bool enabled = ckbAutoFill->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(labPort), static_cast<QWidget*>(linePort),
                            static_cast<QWidget*>(labUserName), static_cast<QWidget*>(lineUserName),
                            static_cast<QWidget*>(labPassWord), static_cast<QWidget*>(linePassWord)})
        widget->setEnabled(enabled);
}

void CSystemConfig::slot_currentIndexChanged(int)
{
    // The item's data names the sound slot, not its place in the list. The range test protects the
    // array from a number outside the slots.
    const int slot = cmbAlarmType->currentData().toInt();
    // setText sends textChanged, and slot_textChange writes the same path back. This does no harm,
    // because the current item has already changed and the text goes to the slot it came from.
    if (slot >= 0 && slot < SOUND_SLOTS)
        lineSoundPath->setText(m_strSoundPath[slot]);
}

void CSystemConfig::slot_textChange(const QString& text)
{
    const int slot = cmbAlarmType->currentData().toInt();
    // Each type's path is kept in the dialog as it is typed, so switching to another alarm type
    // and back loses nothing.
    if (slot >= 0 && slot < SOUND_SLOTS)
        m_strSoundPath[slot] = text;
}

void CSystemConfig::slot_btnSoundclick()
{
    // The player is made on first use and belongs to the dialog, so later clicks reuse it and it
    // goes away with the dialog.
    if (!m_pSound)
        m_pSound = new QSoundEffect(this);
    // Stopped first, so a second click starts the sound from the beginning. The path is taken from
    // the line as it stands, so a sound can be heard before it is saved.
    m_pSound->stop();
    m_pSound->setSource(QUrl::fromLocalFile(lineSoundPath->text()));
    m_pSound->play();
}

void CSystemConfig::slot_btnCheckTimeClick()
{
    m_host.SyncDeviceTimes();
}

// The parent decides how long the notice can live: a child goes away with the dialog, while one
// with a null parent doesn't depend on it.
void CSystemConfig::ShowHint(const char* key, QWidget* parent)
{
    auto* hint = new CHintDialog(parent);
    hint->SetHint(TranslateKey(QLatin1String(key)), CHintDialog::PLAIN_HINT);
    hint->ShowHint();
}

void CSystemConfig::btnApple_click()
{
    // Applying keeps the dialog open in both cases, so the notice can be its child.
    if (SaveConfig())
        ShowHint(LANG_KEY("Main.System config is saved successfully."), this);
    else
        ShowHint(LANG_KEY("Main.System config could not be saved."), this);
}

void CSystemConfig::btnSave_click()
{
    if (!SaveConfig()) {
        // Kept open, so nothing typed is lost.
        ShowHint(LANG_KEY("Main.System config could not be saved."), this);
        return;
    }
    // Without a parent the notice outlives the dialog.
    ShowHint(LANG_KEY("Main.System config is saved successfully."), nullptr);
    close();
}

void CSystemConfig::btnCancel_click()
{
    // Closes without SaveConfig, so changes since the last successful Apply aren't stored; what
    // Apply already saved stays.
    close();
}
