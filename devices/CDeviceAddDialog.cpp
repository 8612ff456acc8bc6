/*
 * Builds the form for one device, checks what was typed and hands the record to the main window,
 * or posts a cloud request for a Danale device. The constructor creates and fills the widgets,
 * then InitDevice chooses between a new record and a copy of a stored one. The chosen model
 * decides which connection methods are offered, and the method decides the address label and
 * whether a port is shown. Saving runs CheckEntries first, and a refusal there or by the store
 * ends in Refuse, which shows one hint and leaves the dialog open.
 */
#include "CDeviceAddDialog.h"
#include "WheelNeedsFocus.h"

#include "AddressText.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "DeviceCombos.h"
#include "DeviceOperationLog.h"
#include "DeviceRef.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "GuiThread.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kMaxPort = 65535;

// The P2P method bits of Config.ini [P2P] p2p.
constexpr int kP2pV1Bit = 0x1;
constexpr int kP2pV3Bit = 0x2;
constexpr int kP2pV4Bit = 0x4;
constexpr int kP2pV5Bit = 0x8;

// These kinds are the item data of cmbMethod and are stored in the record's bIp, so changing a
// number would break the match with records already saved.
constexpr int kAddressP2pV4 = 7;
constexpr int kAddressP2pV5 = 8;

// Kinds whose address field holds a cloud id; they need no port, and CheckEntries limits only the
// length of the id.
bool IsCloudIdKind(int kind)
{
    return kind == kAddressP2pV1 || kind == 4 || kind == kAddressNyCloud || kind == kAddressP2pV4 ||
           kind == kAddressP2pV5 || kind == kAddressDanaleCloud;
}

// Kinds reached by address and port. A kind in neither this group nor the cloud group leaves the
// label and the port row as they were.
bool IsPortKind(int kind)
{
    return kind == kAddressIp || kind == kAddressHostName;
}

// The object name gives style sheets and findChild a handle on the widget, so renaming one can
// change its look.
QComboBox* NamedCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setIconSize(QSize(1, 24));
    combo->setMinimumHeight(23);
    return combo;
}

QLineEdit* NamedLine(QWidget* parent, const char* name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setMinimumHeight(23);
    return line;
}

QLabel* FieldLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(23);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Starts hidden and without text; Refuse supplies the message. A hidden label takes no room in the
// grid, so the rows below move down when it appears.
QLabel* HintLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color:red;"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(23);
    label->hide();
    return label;
}

// Buttons stand at fixed coordinates outside the grid, so a longer translation does not widen
// them.
QPushButton* PlacedButton(QWidget* parent, const char* name, const char* key, const QRect& geometry)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

// Gives 0 both when nothing is selected and when the item carries no number.
int SelectedData(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

} // namespace

CDeviceAddDialog::CDeviceAddDialog(QWidget* parent)
    : CTitleDialog(parent, true)
    , m_pContext(CGlobalContext::GetInstance())
{
    ASSERT_GUI_THREAD();
    // Comes first because everything below works on the widgets it creates.
    BuildForm(AddContentForm(QStringLiteral("CDeviceAddDialogClass"), QSize(495, 335)));

    // Factory 0 gets the full choice of methods, as far as the settings allow them.
    FillMethods(0);
    SDKFACINFO factory;
    CDataCenter* store = CDataCenter::GetInstance();
    // Both calls return 0 as long as they deliver a factory. Its code becomes the item data, which
    // slo_cmbModel_changed later passes to FillMethods.
    for (int found = store->GetFirstSdkFactory(&factory); found == 0; found = store->GetNextSdkFactory(&factory))
        AddComboItem(cmbModel, TranslateKey(QString::fromUtf8(FixedText(factory.Info))), factory.fac);
    // The numbers 1, 2 and 4 are what DevType stores; SelectType finds the entry again by them.
    AddComboItem(cmbType, TranslateKey(QStringLiteral("Device.DVR")), 1);
    AddComboItem(cmbType, TranslateKey(QStringLiteral("Device.IPC")), 2);
    AddComboItem(cmbType, TranslateKey(QStringLiteral("Device.NVR")), 4);
    // The empty item data converts to 0, so a device saved under this entry gets OrgID 0.
    AddComboItem(cmbGroup, TranslateKey(QStringLiteral("Device.Default Group")), QVariant());
    ShowFieldHint(HINT_NONE);
    // Prefills port, user name and password from the context; in edit mode InitDevice overwrites
    // them with the record's values.
    if (m_pContext->m_bAutoFill)
        ClearForNextDevice();

    // textEdited fires for typing but not for setText or clear, so filling the fields from code
    // never hides a hint.
    connect(lineDeviceName, &QLineEdit::textEdited, this, [this] { HideHintOf(HINT_NAME); });
    connect(lineIPDomain, &QLineEdit::textEdited, this, [this] { HideHintOf(HINT_ADDRESS); });
    // An address is refused as taken together with its port, so a new port may settle the clash
    // and clears that message too. Other address errors stay until the address itself is edited.
    connect(linePort, &QLineEdit::textEdited, this, [this] {
        HideHintOf(HINT_PORT);
        if (m_bAddressTaken)
            HideHintOf(HINT_ADDRESS);
    });
    // The user row's message may be about the password's length too.
    connect(lineUserName, &QLineEdit::textEdited, this, [this] { HideHintOf(HINT_USER); });
    connect(linePassword, &QLineEdit::textEdited, this, [this] { HideHintOf(HINT_USER); });
    // Both buttons share one slot, which tells them apart by sender().
    connect(btnadd, &QPushButton::clicked, this, &CDeviceAddDialog::slo_AddDevice);
    connect(btnSaveContinue, &QPushButton::clicked, this, &CDeviceAddDialog::slo_AddDevice);
    connect(btnCancel, &QPushButton::clicked, this, &CDeviceAddDialog::btnCancel_click);
    // Connected after the lists are filled, so the slots do not run while the constructor adds
    // items.
    connect(cmbModel, &QComboBox::currentIndexChanged, this, &CDeviceAddDialog::slo_cmbModel_changed);
    connect(cmbMethod, &QComboBox::currentIndexChanged, this, &CDeviceAddDialog::slo_cmbMethod_changed);
    WheelNeedsFocus(this);
}

CDeviceAddDialog::~CDeviceAddDialog() = default;

// Widgets used again later are kept in members; the other labels are created where they are
// placed. The creation order is also the default tab order, so moving a line here changes how the
// Tab key walks the form. centralWidget must have a parent.
void CDeviceAddDialog::BuildForm(QWidget* centralWidget)
{
    centralWidget->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* widget_2 = new QWidget(centralWidget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setGeometry(30, 0, 401, 291);
    auto* gridLayout = new QGridLayout(widget_2);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setVerticalSpacing(2);

    lineDeviceName = NamedLine(widget_2, "lineDeviceName");
    labHintDName = HintLabel(widget_2, "labHintDName");
    cmbModel = NamedCombo(widget_2, "cmbModel");
    cmbMethod = NamedCombo(widget_2, "cmbMethod");
    cmbType = NamedCombo(widget_2, "cmbType");
    labIPDomain = FieldLabel(widget_2, "labIPDomain", LANG_KEY("Device.IP/Domain Name:"));
    lineIPDomain = NamedLine(widget_2, "lineIPDomain");
    labHintIPName = HintLabel(widget_2, "labHintIPName");
    labPort = FieldLabel(widget_2, "labPort", LANG_KEY("Device.Port:"));
    linePort = NamedLine(widget_2, "linePort");
    labHintPort = HintLabel(widget_2, "labHintPort");
    cmbGroup = NamedCombo(widget_2, "cmbGroup");
    cmbGroup->setEditable(false);
    lineUserName = NamedLine(widget_2, "lineUserName");
    labHintUName = HintLabel(widget_2, "labHintUName");
    linePassword = NamedLine(widget_2, "linePassword");
    // Only the display is masked; text() still returns what was typed.
    linePassword->setEchoMode(QLineEdit::Password);

    // Column 0 holds the labels, column 2 the fields. The hints have rows of their own, 1, 7, 9
    // and 12, and span all three columns.
    gridLayout->addWidget(FieldLabel(widget_2, "labDeviceName", LANG_KEY("Device.Decice Name:")), 0, 0);
    gridLayout->addWidget(lineDeviceName, 0, 2);
    gridLayout->addWidget(labHintDName, 1, 0, 1, 3);
    gridLayout->addWidget(FieldLabel(widget_2, "labModel", LANG_KEY("Device.Model")), 3, 0);
    gridLayout->addWidget(cmbModel, 3, 2);
    gridLayout->addWidget(FieldLabel(widget_2, "labMethodAdd", LANG_KEY("Device.Method to add:")), 4, 0);
    gridLayout->addWidget(cmbMethod, 4, 2);
    gridLayout->addWidget(FieldLabel(widget_2, "labType", LANG_KEY("Device.Type")), 5, 0);
    gridLayout->addWidget(cmbType, 5, 2);
    gridLayout->addWidget(labIPDomain, 6, 0);
    gridLayout->addWidget(lineIPDomain, 6, 2);
    gridLayout->addWidget(labHintIPName, 7, 0, 1, 3);
    gridLayout->addWidget(labPort, 8, 0);
    gridLayout->addWidget(linePort, 8, 2);
    gridLayout->addWidget(labHintPort, 9, 0, 1, 3);
    gridLayout->addWidget(FieldLabel(widget_2, "labGroup", LANG_KEY("Device.Group name:")), 10, 0);
    gridLayout->addWidget(cmbGroup, 10, 2);
    gridLayout->addWidget(FieldLabel(widget_2, "labUserName", LANG_KEY("Device.User Name:")), 11, 0);
    gridLayout->addWidget(lineUserName, 11, 2);
    gridLayout->addWidget(labHintUName, 12, 0, 1, 3);
    gridLayout->addWidget(FieldLabel(widget_2, "labPassword", LANG_KEY("Device.Password:")), 13, 0);
    gridLayout->addWidget(linePassword, 13, 2);
    // Column 1 is just a gap of 10 pixels; all spare width goes to the fields.
    gridLayout->setColumnMinimumWidth(1, 10);
    gridLayout->setColumnStretch(2, 1);

    // The grid ends at y 291 and the buttons fill y 310 to 333, inside the form's height of 335.
    btnSaveContinue =
        PlacedButton(centralWidget, "btnSaveContinue", LANG_KEY("Device.Save and Continue"), QRect(106, 310, 155, 23));
    btnadd = PlacedButton(centralWidget, "btnadd", LANG_KEY("Device.Add"), QRect(280, 310, 75, 23));
    btnCancel = PlacedButton(centralWidget, "btnCancel", LANG_KEY("Device.Cancel"), QRect(370, 310, 75, 23));
}

// Rebuilds the method list for a model. A P2P method is offered when its bit is set in the mask
// and, for V1 and V3, its cloud is not disabled: a mask of 5 (1 + 4) offers V1 and V4.
void CDeviceAddDialog::FillMethods(int sdkFactory)
{
    // Clearing and refilling would otherwise run slo_cmbMethod_changed on half-built lists;
    // slo_cmbModel_changed calls it once afterwards instead.
    const QSignalBlocker quiet(cmbMethod);
    cmbMethod->clear();
    AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.IP")), kAddressIp);
    AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.Domain")), kAddressHostName);
    // A model with a nonzero factory code gets IP, domain and one cloud entry, whatever the mask
    // says.
    if (sdkFactory != 0) {
        AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Could")), kAddressP2pV1);
        return;
    }
    const int mask = m_pContext->m_nP2PMask;
    if ((mask & kP2pV1Bit) && !m_pContext->m_bDisableltcloud)
        AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.P2P_V1")), kAddressP2pV1);
    if ((mask & kP2pV3Bit) && !m_pContext->m_bDisablezqcloud)
        AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.P2P_V3")), kAddressNyCloud);
    if (mask & kP2pV4Bit)
        AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.P2P_V4")), kAddressP2pV4);
    if (mask & kP2pV5Bit)
        AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.P2P_V5")), kAddressP2pV5);
    // This method has no bit in the mask; it depends on the cloud login alone.
    if (m_pContext->m_bCloudLogin)
        AddComboItem(cmbMethod, TranslateKey(QStringLiteral("Device.P2P_V6")), kAddressDanaleCloud);
    cmbMethod->setCurrentIndex(0);
}

// An index of -1, as when InitDevice finds no matching model, falls back to the methods of factory
// 0.
void CDeviceAddDialog::slo_cmbModel_changed(int index)
{
    FillMethods(index < 0 ? 0 : cmbModel->itemData(index).toInt());
    // The refilled list stands on its first item, the IP method.
    slo_cmbMethod_changed(cmbMethod->currentIndex());
}

void CDeviceAddDialog::slo_cmbMethod_changed(int index)
{
    const int kind = index < 0 ? 0 : cmbMethod->itemData(index).toInt();
    if (IsPortKind(kind)) {
        labPort->show();
        linePort->show();
    } else if (IsCloudIdKind(kind)) {
        // Hiding keeps the text, so a port already typed is there again when the user returns to
        // an IP or domain method.
        labPort->hide();
        linePort->hide();
    }
    SetAddressLabel(kind);
}

// Kept apart from the slot so that InitDevice can set the label from the record's own kind.
void CDeviceAddDialog::SetAddressLabel(int kind)
{
    if (IsPortKind(kind))
        labIPDomain->setText(TranslateKey(QStringLiteral("Device.IP/Domain Name:")));
    else if (IsCloudIdKind(kind))
        labIPDomain->setText(TranslateKey(QStringLiteral("Device.Cloud ID:")));
}

void CDeviceAddDialog::InitDevice(int rootOrgId, DEVICEINFO* device)
{
    m_nRootOrgId = rootOrgId;
    cmbGroup->setEditable(false);
    // The groups must be in the list before the record's group is looked up below.
    FillGroupCombo(rootOrgId, cmbGroup, true);
    if (!device) {
        m_bEdit = false;
        SetTitle(TranslateKey(QStringLiteral("Device.ManualAdd")));
        return;
    }
    m_bEdit = true;
    // Editing ends with the one record, so there is no next device to continue with.
    btnSaveContinue->hide();
    btnadd->setText(TranslateKey(QStringLiteral("Device.Save")));
    SetTitle(TranslateKey(QStringLiteral("Device.Modify")));
    m_device = *device;

    // The model goes first: a change of model refills the method list, which would undo a method
    // selected earlier.
    cmbModel->setCurrentIndex(cmbModel->findData(m_device.DevFac));
    cmbMethod->setCurrentIndex(cmbMethod->findData(m_device.bIp));
    // Taken from the record, because its method may be missing from the list, for example when its
    // P2P bit is off; the combo then has no selection and no kind to give.
    SetAddressLabel(m_device.bIp);
    const QString address = QString::fromUtf8(FixedText(m_device.Adress));
    const QString name = QString::fromUtf8(FixedText(m_device.DevName));
    lineIPDomain->setText(address);
    linePort->setText(QString::number(m_device.Port));
    // A record without a name shows its address here, and saving then stores that address as the
    // name.
    lineDeviceName->setText(name.isEmpty() ? address : name);
    lineUserName->setText(QString::fromUtf8(FixedText(m_device.UserName)));
    linePassword->setText(QString::fromUtf8(FixedText(m_device.PassWord)));
    SelectType(m_device.DevType);
    // A group that is not in the list gives -1 and leaves the combo without a selection; saving is
    // unaffected, since edit mode never reads the group back.
    cmbGroup->setCurrentIndex(cmbGroup->findData(qint64(m_device.OrgID)));
    // Leaves only name, user name and password open to change. The locked address and port are
    // still read and checked when saving.
    for (QWidget* locked :
         std::initializer_list<QWidget*>{cmbMethod, cmbModel, cmbGroup, lineIPDomain, linePort, cmbType})
        locked->setEnabled(false);
}

void CDeviceAddDialog::FillGroupCombo(int orgId, QComboBox* combo, bool clearFirst)
{
    FillOrgCombo(orgId, combo, clearFirst);
}

// Keeps at most one hint visible. The array follows the order of FieldHint, which starts at 1,
// hence which - 1; a value outside HINT_NAME to HINT_USER just hides them all.
void CDeviceAddDialog::ShowFieldHint(int which)
{
    QLabel* const hints[] = {labHintDName, labHintIPName, labHintPort, labHintUName};
    for (QLabel* hint : hints)
        hint->hide();
    m_nShownHint = which >= HINT_NAME && which <= HINT_USER ? which : HINT_NONE;
    // Cleared with every change of hint, so a caller that wants the flag must set it after this
    // call.
    m_bAddressTaken = false;
    if (m_nShownHint != HINT_NONE)
        hints[which - 1]->show();
}

// Does nothing when the visible hint belongs to another field, so typing elsewhere does not remove
// it.
void CDeviceAddDialog::HideHintOf(int which)
{
    if (m_nShownHint == which)
        ShowFieldHint(HINT_NONE);
}

// Model, method and type stay selected, which suits entering several similar devices in a row; the
// group goes back to the first entry.
void CDeviceAddDialog::ClearForNextDevice()
{
    lineDeviceName->clear();
    lineIPDomain->clear();
    cmbGroup->setCurrentIndex(0);
    linePort->setText(m_pContext->m_strPort);
    lineUserName->setText(m_pContext->m_strUserName);
    linePassword->setText(m_pContext->m_strPassWord);
    ShowFieldHint(HINT_NONE);
}

// A type that is not in the list leaves the combo without a selection.
void CDeviceAddDialog::SelectType(int devType)
{
    cmbType->setCurrentIndex(cmbType->findData(devType));
}

// The default covers an existing device and any result without a case of its own.
const char* CDeviceAddDialog::AddFailureKey(int result)
{
    switch (result) {
    case FatherTabWidget::kDeviceGroupMissing:
        return LANG_KEY("Device.The chosen group does not exist!");
    case FatherTabWidget::kDeviceNotSaved:
        return LANG_KEY("Device.The device could not be written to the file!");
    default:
        return LANG_KEY("Device.The device name or the devIp or the devmac has already exist!");
    }
}

// which must be one of the four field hints, since it indexes the array before ShowFieldHint
// checks the range.
void CDeviceAddDialog::Refuse(int which, const char* messageKey)
{
    QLabel* const hints[] = {labHintDName, labHintIPName, labHintPort, labHintUName};
    hints[which - 1]->setText(TranslateKey(QLatin1String(messageKey)));
    ShowFieldHint(which);
}

// Runs the checks in a fixed order and stops at the first failure, so several wrong entries are
// reported one press at a time. Lengths are counted in UTF-8 bytes, not characters: 20 Chinese
// characters usually take 60 bytes. An empty password is accepted.
bool CDeviceAddDialog::CheckEntries(int kind, const QString& name, const QString& address, const QString& user,
                                    const QString& port, const QString& password)
{
    // Blanks alone count as empty, and nothing longer than its record field gets through.
    const char* const tooLong = LANG_KEY("Device.The entry is too long!");
    if (name.isEmpty()) {
        Refuse(HINT_NAME, LANG_KEY("Device.Place input a Device Name."));
    } else if (name.toUtf8().size() > kMaxNameBytes) {
        Refuse(HINT_NAME, tooLong);
    } else if (address.isEmpty()) {
        Refuse(HINT_ADDRESS, LANG_KEY("Device.IP/Domain Name or Cloud ID can not be to empty!"));
    } else if (user.isEmpty()) {
        Refuse(HINT_USER, LANG_KEY("Device.Place input a User Name."));
    } else if (user.toUtf8().size() > kMaxNameBytes || password.toUtf8().size() > kMaxNameBytes) {
        Refuse(HINT_USER, tooLong);
    } else if (IsPortKind(kind) &&
               (address.toUtf8().size() > kMaxAddressBytes || (kind == kAddressIp && !IsDottedIpv4(address)))) {
        // Covers both an overlong address and a malformed IPv4 one. Host names are checked for
        // length only, so the next branch is left with the kinds that use no port.
        Refuse(HINT_ADDRESS, LANG_KEY("Device.DomainName or Ip address error"));
    } else if (address.toUtf8().size() > kMaxAddressBytes) {
        Refuse(HINT_ADDRESS, tooLong);
    } else if (IsPortKind(kind) && !(port.toInt() >= 1 && port.toInt() <= kMaxPort)) {
        // toInt gives 0 for an empty text or one that is no number.
        Refuse(HINT_PORT, LANG_KEY("Device.Device port can not be to empty!"));
    } else {
        return true;
    }
    return false;
}

void CDeviceAddDialog::slo_AddDevice()
{
    // sender() is valid only while a signal is being delivered; a direct call of this slot counts
    // as a plain add.
    const bool continuing = sender() == btnSaveContinue;
    // simplified() trims the ends and shrinks inner runs of white space to one blank, so an entry
    // of blanks becomes empty and is refused as such.
    const QString name = lineDeviceName->text().simplified();
    const QString address = lineIPDomain->text().simplified();
    const QString user = lineUserName->text().simplified();
    const QString port = linePort->text().simplified();
    const QString password = linePassword->text().simplified();
    const int selectedKind = SelectedData(cmbMethod);
    // Edit mode checks against the record's kind, because the method combo may have no selection
    // then.
    if (!CheckEntries(m_bEdit ? m_device.bIp : selectedKind, name, address, user, port, password))
        return;

    if (m_bEdit) {
        // Reads the record again so that fields not shown here keep changes made while the dialog
        // was open. If the device has gone meanwhile, nothing is saved and the dialog stays.
        const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(m_device.ID));
        if (!stored)
            return;
        m_device = *stored;
    }
    // CheckEntries has already held name and address to the size of these fields, so neither is
    // cut here.
    CopyFixedText(m_device.DevName, name.toUtf8().constData());
    CopyFixedText(m_device.Adress, address.toUtf8().constData());
    CopyFixedText(m_device.UserName, user.toUtf8().constData());
    CopyFixedText(m_device.PassWord, password.toUtf8().constData());
    m_device.Port = port.toInt();
    // In edit mode these four keep the values of the stored record.
    if (!m_bEdit) {
        m_device.DevType = SelectedData(cmbType);
        m_device.DevFac = SelectedData(cmbModel);
        m_device.bIp = selectedKind;
        m_device.OrgID = static_cast<int>(cmbGroup->currentIndex() < 0 ? 0 : cmbGroup->currentData().toLongLong());
    }

    FatherTabWidget* window = FatherTabWidget::Instance();
    if (!window)
        return;
    // Only the cloud id and the name travel with the request; the store, the log and the success
    // notice below are not reached.
    if (m_device.bIp == kAddressDanaleCloud) {
        PostCloudRequest(m_bEdit ? MSG_CLOUD_EDIT_DEVICE : MSG_CLOUD_ADD_DEVICE, address, name);
        return;
    }
    if (m_bEdit) {
        // Any nonzero result is reported as a name already in use, and the dialog stays open for
        // another try.
        if (window->UpdateDevice(m_device) != 0) {
            Refuse(HINT_NAME, LANG_KEY("Device.The device name has been used by other device!"));
            return;
        }
        PushDeviceLog(m_pContext, DeviceLogPrefix(DeviceOperation::Edit, m_device.bIp) + address);
        close();
        return;
    }
    // m_device is reused for each device entered with Save and Continue, so the id is reset before
    // every add.
    m_device.ID = 0;
    if (const int result = window->AddDevice(m_device); result != FatherTabWidget::kDeviceAdded) {
        // The store refuses a second device of one address and port (or MAC), never a name: that
        // message stands beside the address; the others concern the whole device.
        const bool taken = result == FatherTabWidget::kDeviceExists;
        Refuse(taken ? HINT_ADDRESS : HINT_NAME, AddFailureKey(result));
        // Has to follow Refuse, which clears the flag through ShowFieldHint.
        m_bAddressTaken = taken;
        return;
    }
    // Logged only after the store has accepted the device.
    PushDeviceLog(m_pContext, DeviceLogPrefix(DeviceOperation::Add, m_device.bIp) + address);
    if (continuing)
        ClearForNextDevice();
    else
        close();
    // The notice stays with the dialog while it stays open for the next device; closed, the
    // dialog leaves it to the page it was opened from.
    auto* notice = new CHintDialog(continuing ? this : parentWidget());
    notice->SetHint(TranslateKey(QStringLiteral("Device.These selected devices have been added successfully.")),
                    CHintDialog::PLAIN_HINT);
    notice->ShowHint();
}

// Relies on the caller having checked that the main window exists. The dialog closes without
// waiting for the outcome of the request.
void CDeviceAddDialog::PostCloudRequest(int msgId, const QString& cloudId, const QString& name)
{
    // The braces zero every field, so those not set below go out as 0 or empty.
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = INNER_MSG_NOTIFY;
    CopyFixedText(message.szText1, cloudId.toUtf8().constData());
    CopyFixedText(message.szText2, name.toUtf8().constData());
    FatherTabWidget::Instance()->PostLogicMsg(message);
    close();
}

void CDeviceAddDialog::btnCancel_click()
{
    close();
}
