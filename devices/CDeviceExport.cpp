/*
 * Builds a small modal form that only asks for a target path and writes no file itself. The file
 * button puts the chosen path into the line edit, Back up and Cancel end the dialog with their
 * result, and the caller then reads the path through GetLocalPath.
 */
#include "CDeviceExport.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "GuiThread.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

CDeviceExport::CDeviceExport(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    SetTitle(TranslateKey(QStringLiteral("Device.Device Export")));
    QWidget* centralWidget = AddContentForm(QStringLiteral("CDeviceExportClass"), QSize(421, 213));
    centralWidget->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    centralWidget->setMinimumSize(0, 0);

    auto* tabDeviceExport = new QTabWidget(centralWidget);
    tabDeviceExport->setObjectName(QStringLiteral("tabDeviceExport"));
    tabDeviceExport->setGeometry(20, 10, 381, 161);
    // Created without a parent; addTab hands it to the tab widget, which deletes it.
    auto* local = new QWidget;
    local->setObjectName(QStringLiteral("Local"));
    tabDeviceExport->addTab(local, TranslateKey(QStringLiteral("Device.Device Export")));

    lineLocalPath = new QLineEdit(local);
    lineLocalPath->setObjectName(QStringLiteral("lineLocalPath"));
    lineLocalPath->setGeometry(100, 50, 261, 28);
    // Without focus the field takes no typing; the path comes from the file button.
    lineLocalPath->setFocusPolicy(Qt::NoFocus);
    butFile = new QPushButton(local);
    butFile->setObjectName(QStringLiteral("butFile"));
    // The button lies over the right end of the field: it covers x 333 to 359, the field 100 to
    // 361. Created after the field, it is stacked above it.
    butFile->setGeometry(333, 51, 26, 26);
    const QString picture = CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/Dialog/file.png");
    butFile->setIcon(QIcon(picture));
    butFile->setStyleSheet(QStringLiteral("border-image: url(") + picture +
                           QStringLiteral(");border: 0px solid;padding:0px"));
    // Reserves the button's 26 pixels on the right so that a long path does not run beneath it.
    lineLocalPath->setTextMargins(0, 0, butFile->width(), 0);
    auto* labLocalPath = new QLabel(TranslateKey(QStringLiteral("Device.Local Path:")), local);
    labLocalPath->setObjectName(QStringLiteral("labLocalPath"));
    labLocalPath->setGeometry(20, 60, 71, 21);

    auto* btnBackup = new QPushButton(TranslateKey(QStringLiteral("Device.Back up")), centralWidget);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setGeometry(220, 180, 75, 23);
    auto* btnCancel = new QPushButton(TranslateKey(QStringLiteral("Device.Cancel")), centralWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(320, 180, 75, 23);

    connect(butFile, &QPushButton::clicked, this, &CDeviceExport::butFile_click);
    connect(btnBackup, &QPushButton::clicked, this, &CDeviceExport::btnBackup_click);
    connect(btnCancel, &QPushButton::clicked, this, &CDeviceExport::btnCancel_click);
}

CDeviceExport::~CDeviceExport() = default;

QString CDeviceExport::GetLocalPath() const
{
    return lineLocalPath->text();
}

void CDeviceExport::butFile_click()
{
    const QString path =
        QFileDialog::getSaveFileName(this, TranslateKey(QStringLiteral("save")), QStringLiteral("device"),
                                     TranslateKey(QStringLiteral("XML Files (*.xml)")));
    // A cancelled file dialog returns a null string, and the path chosen earlier stays.
    if (!path.isNull())
        lineLocalPath->setText(path);
}

void CDeviceExport::btnCancel_click()
{
    reject();
}

// Accepts even when no path was chosen, so the caller must expect an empty string from
// GetLocalPath.
void CDeviceExport::btnBackup_click()
{
    accept();
}
