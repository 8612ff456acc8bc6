/*
 * Builds a modal form with two sources for a device import, a local XML file and a P2P account,
 * each on its own tab. It imports nothing itself: Import and Cancel only set the dialog's result.
 * After an accepted dialog the caller asks GetCurrentTab which source was chosen and reads the
 * getters that belong to it.
 */
#include "CDeviceImport.h"

#include "CFileLineEdit.h"
#include "CInitLanguage.h"
#include "GuiThread.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The parent owns the label, so callers may ignore the returned pointer.
QLabel* TabLabel(QWidget* parent, const char* name, const char* key, const QRect& geometry)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

CDeviceImport::CDeviceImport(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    SetTitle(TranslateKey(QStringLiteral("Device.Device Import")));
    QWidget* centralWidget = AddContentForm(QStringLiteral("CDeviceImportClass"), QSize(419, 208));
    centralWidget->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    tabDeviceImport = new QTabWidget(centralWidget);
    tabDeviceImport->setObjectName(QStringLiteral("tabDeviceImport"));
    tabDeviceImport->setGeometry(20, 10, 381, 161);
    // Both pages are created without a parent; addTab passes them to the tab widget, which deletes
    // them.
    auto* local = new QWidget;
    local->setObjectName(QStringLiteral("Local"));
    tabDeviceImport->addTab(local, TranslateKey(QStringLiteral("Device.Local")));
    auto* p2p = new QWidget;
    p2p->setObjectName(QStringLiteral("P2P"));
    tabDeviceImport->addTab(p2p, TranslateKey(QStringLiteral("Device.P2P")));
    tabDeviceImport->setCurrentIndex(0);

    lineLocalPath = new CFileLineEdit(local);
    lineLocalPath->setObjectName(QStringLiteral("lineLocalPath"));
    lineLocalPath->m_mode = CFileLineEdit::XML_FILE_MODE;
    lineLocalPath->setGeometry(100, 50, 261, 28);
    // Keeps keyboard focus, and with it typing, away from the path field.
    lineLocalPath->setFocusPolicy(Qt::NoFocus);
    auto* labLocalPath = new QLabel(TranslateKey(QStringLiteral("Device.Local Path:")), local);
    labLocalPath->setObjectName(QStringLiteral("labLocalPath"));
    labLocalPath->setGeometry(20, 60, 71, 21);

    TabLabel(p2p, "labUserName", LANG_KEY("Device.User Name:"), QRect(20, 35, 71, 20));
    TabLabel(p2p, "labPassword", LANG_KEY("Device.Password:"), QRect(20, 80, 71, 20));
    lineUserName = new QLineEdit(p2p);
    lineUserName->setObjectName(QStringLiteral("lineUserName"));
    lineUserName->setGeometry(100, 29, 221, 28);
    linePassword = new QLineEdit(p2p);
    linePassword->setObjectName(QStringLiteral("linePassword"));
    linePassword->setGeometry(100, 70, 221, 28);
    // Masks the display only; GetPassword returns the typed text.
    linePassword->setEchoMode(QLineEdit::Password);

    auto* btnImport = new QPushButton(TranslateKey(QStringLiteral("Device.Import")), centralWidget);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setGeometry(230, 180, 75, 23);
    auto* btnCancel = new QPushButton(TranslateKey(QStringLiteral("Device.Cancel")), centralWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(320, 180, 75, 23);

    connect(btnImport, &QPushButton::clicked, this, &CDeviceImport::btnImport_click);
    connect(btnCancel, &QPushButton::clicked, this, &CDeviceImport::btnCancel_click);
}

CDeviceImport::~CDeviceImport() = default;

// The index follows the order of the addTab calls: 0 is the local file, 1 the P2P account.
// Inserting or reordering tabs changes what callers receive.
int CDeviceImport::GetCurrentTab() const
{
    return tabDeviceImport->currentIndex();
}

// Empty until a file has been chosen, whichever tab is in front.
QString CDeviceImport::GetLocalPath() const
{
    return lineLocalPath->text();
}

// Returns the text as typed, with leading and trailing blanks kept.
QString CDeviceImport::GetUserName() const
{
    return lineUserName->text();
}

QString CDeviceImport::GetPassword() const
{
    return linePassword->text();
}

// Accepts without looking at the entries, so checking for an empty path or account is left to the
// caller.
void CDeviceImport::btnImport_click()
{
    accept();
}

void CDeviceImport::btnCancel_click()
{
    reject();
}
