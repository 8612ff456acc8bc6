/*
 * Lets the operator edit the network settings of one found device and checks them before they are
 * handed back. SetSearchInfo fills the fields and keeps a copy of the device's network record in
 * m_network. btnOk_click then tests the texts from top to bottom, stops at the first bad one with
 * a hint, and writes address, mask, gateway and port into that copy only when every test has
 * passed. The caller therefore has to call SetSearchInfo before exec() and read GetNetConfig and
 * the credentials after it.
 */
#include "CDeviceModifyDialog.h"
#include "WheelNeedsFocus.h"

#include "AddressText.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixedText.h"
#include "GuiThread.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int kMaxPort = 65535;

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

QString Dotted(const unsigned char (&bytes)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

QLabel* FieldLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(Tr(key), parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(23);
    return label;
}

QLineEdit* FieldLine(QWidget* parent, const char* name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setFixedSize(130, 23);
    return line;
}

QLabel* HintLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(23);
    return label;
}

QPushButton* DialogButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(Tr(key), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(75, 23);
    return button;
}

} // namespace

CDeviceModifyDialog::CDeviceModifyDialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    SetTitle(Tr(LANG_KEY("Device.Modify Device IP")));
    BuildForm(AddContentForm(QStringLiteral("CDeviceModifyDialog"), QSize(302, 355)));
    const CGlobalContext* context = CGlobalContext::GetInstance();
    // The stored credentials are only a starting value; the operator can type over them before
    // pressing Ok.
    if (context->m_bAutoFill) {
        lineUsername->setText(context->m_strUserName);
        linePassword->setText(context->m_strPassWord);
    }
    // The hint labels are created visible and empty, so they are hidden here, after BuildForm has
    // made them, and take no room until a check fails.
    HideHints();
    resize(300, 230);
    WheelNeedsFocus(this);
}

CDeviceModifyDialog::~CDeviceModifyDialog() = default;

// Needs a centralWidget that already has a parent, because the parent's size policy is changed in
// the first line. The password has no hint label of its own; a message about its length appears
// under the user name.
void CDeviceModifyDialog::BuildForm(QWidget* centralWidget)
{
    centralWidget->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);

    lineUsername = FieldLine(centralWidget, "lineUsername");
    labHintUsername = HintLabel(centralWidget, "labHintUsername");
    linePassword = FieldLine(centralWidget, "linePassword");
    linePassword->setEchoMode(QLineEdit::Password);
    lineNewIP = FieldLine(centralWidget, "lineNewIP");
    labHintIP = HintLabel(centralWidget, "labHintIP");
    lineSubMask = FieldLine(centralWidget, "lineSubMask");
    labHintMask = HintLabel(centralWidget, "labHintMask");
    lineGateWay = FieldLine(centralWidget, "lineGateWay");
    labHintGateWay = HintLabel(centralWidget, "labHintGateWay");
    linePort = FieldLine(centralWidget, "linePort");
    labHintPort = HintLabel(centralWidget, "labHintPort");

    gridLayout->addWidget(FieldLabel(centralWidget, "labUsername", LANG_KEY("Device.Username:")), 0, 0);
    gridLayout->addWidget(lineUsername, 0, 1);
    gridLayout->addWidget(labHintUsername, 1, 1);
    gridLayout->addWidget(FieldLabel(centralWidget, "labPassword", LANG_KEY("Device.Password:")), 2, 0);
    gridLayout->addWidget(linePassword, 2, 1);
    gridLayout->addWidget(FieldLabel(centralWidget, "labNewIP", LANG_KEY("Device.New IP:")), 3, 0);
    gridLayout->addWidget(lineNewIP, 3, 1);
    gridLayout->addWidget(labHintIP, 5, 1);
    gridLayout->addWidget(FieldLabel(centralWidget, "labSubMask", LANG_KEY("Device.SubMask:")), 6, 0);
    gridLayout->addWidget(lineSubMask, 6, 1);
    gridLayout->addWidget(labHintMask, 7, 1);
    gridLayout->addWidget(FieldLabel(centralWidget, "labGateWay", LANG_KEY("Device.GateWay:")), 8, 0);
    gridLayout->addWidget(lineGateWay, 8, 1);
    gridLayout->addWidget(labHintGateWay, 9, 1);
    gridLayout->addWidget(FieldLabel(centralWidget, "labPort", LANG_KEY("Device.Port:")), 10, 0);
    gridLayout->addWidget(linePort, 10, 1);
    gridLayout->addWidget(labHintPort, 11, 1);
    verticalLayout_2->addLayout(gridLayout);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addStretch();
    auto* btnOk = DialogButton(centralWidget, "btnOk", LANG_KEY("Device.Ok"));
    auto* btnCancel = DialogButton(centralWidget, "btnCancel", LANG_KEY("Device.Cancel"));
    horizontalLayout->addWidget(btnOk);
    horizontalLayout->addWidget(btnCancel);
    verticalLayout_2->addLayout(horizontalLayout);
    connect(btnCancel, &QPushButton::clicked, this, &CDeviceModifyDialog::btnCancel_click);
    connect(btnOk, &QPushButton::clicked, this, &CDeviceModifyDialog::btnOk_click);
}

// The result must not be null. Its values are copied, so the caller may drop the record
// afterwards.
void CDeviceModifyDialog::SetSearchInfo(const SEARCHDEVINFO* result)
{
    lineNewIP->setText(QString::fromUtf8(FixedText(result->szIp)));
    linePort->setText(QString::number(result->nPort));
    lineSubMask->setText(Dotted(result->netCfg.byNetMask));
    lineGateWay->setText(Dotted(result->netCfg.byGateway));
    // The whole record is kept, not just the edited parts, so settings that this form does not
    // show go back to the caller as they came.
    m_network = result->netCfg;
}

void CDeviceModifyDialog::HideHints()
{
    for (QLabel* hint : {labHintUsername, labHintIP, labHintMask, labHintGateWay, labHintPort})
        hint->hide();
}

QString CDeviceModifyDialog::GetUserName() const
{
    return lineUsername->text();
}

QString CDeviceModifyDialog::GetPassword() const
{
    return linePassword->text();
}

std::array<unsigned char, 4> CDeviceModifyDialog::ParseIp(const QString& text)
{
    std::array<unsigned char, 4> bytes{};
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return bytes;
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(parts.at(i).toInt() & 0xFF);
    return bytes;
}

bool CDeviceModifyDialog::IsContiguousMask(const QString& text)
{
    if (!IsDottedIpv4(text))
        return false;
    const std::array<unsigned char, 4> bytes = ParseIp(text);
    // Each byte is widened to quint32 before the shift; as a plain int, 255 << 24 would not fit.
    // The first part of the text becomes the highest byte.
    const quint32 mask = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    // Ones followed by zeros: the inverted mask plus one is a power of two (or zero).
    const quint32 hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

// Clearing the other hints first means that at most one is visible, the one for the latest failed
// check.
void CDeviceModifyDialog::ShowHint(QLabel* hint, const char* key)
{
    HideHints();
    hint->setText(Tr(key));
    hint->show();
}

void CDeviceModifyDialog::btnOk_click()
{
    const QString address = lineNewIP->text();
    const QString mask = lineSubMask->text();
    const QString gateway = lineGateWay->text();
    const QString portText = linePort->text();
    bool portNumber = false;
    // toInt gives 0 and a false flag for a text that is no number. The flag alone would still let
    // 0 or 70000 through, so the range is tested as well further down.
    const int port = portText.toInt(&portNumber);
    // The request carries 63 bytes of each; a longer entry would be cut and fail the login.
    if (lineUsername->text().toUtf8().size() > kMaxTextBytes || linePassword->text().toUtf8().size() > kMaxTextBytes)
        return ShowHint(labHintUsername, LANG_KEY("Device.The entry is longer than 63 bytes!"));
    // For each field the empty text is tested before the format, since an empty text would fail
    // the format test too and get the less helpful message.
    if (address.isEmpty())
        return ShowHint(labHintIP, LANG_KEY("Device.IP name can not be empty!"));
    if (!IsDottedIpv4(address))
        return ShowHint(labHintIP, LANG_KEY("Device.Enter four numbers from 0 to 255!"));
    if (mask.isEmpty())
        return ShowHint(labHintMask, LANG_KEY("Device.SubMask name can not be empty!"));
    if (!IsContiguousMask(mask))
        return ShowHint(labHintMask, LANG_KEY("Device.The subnet mask is not contiguous!"));
    if (gateway.isEmpty())
        return ShowHint(labHintGateWay, LANG_KEY("Device.GateWay name can not be empty!"));
    if (!IsDottedIpv4(gateway))
        return ShowHint(labHintGateWay, LANG_KEY("Device.Enter four numbers from 0 to 255!"));
    if (portText.isEmpty())
        return ShowHint(labHintPort, LANG_KEY("Device.Port can not be empty!"));
    if (!portNumber || port < 1 || port > kMaxPort)
        return ShowHint(labHintPort, LANG_KEY("Device.Enter a port from 1 to 65535!"));
    HideHints();
    // ParseIp is used only now, when the three texts have passed their checks and no part can be
    // cut to its low byte.
    const std::array<unsigned char, 4> ip = ParseIp(address);
    const std::array<unsigned char, 4> netMask = ParseIp(mask);
    const std::array<unsigned char, 4> gate = ParseIp(gateway);
    // m_network is first changed here, so a refused entry leaves the record as SetSearchInfo set
    // it.
    std::memcpy(m_network.byIpAddr, ip.data(), ip.size());
    std::memcpy(m_network.byNetMask, netMask.data(), netMask.size());
    std::memcpy(m_network.byGateway, gate.data(), gate.size());
    m_network.nPort = port;
    accept();
}

void CDeviceModifyDialog::btnCancel_click()
{
    reject();
}
