// The device defaults as an operator sets them, in Config.ini or on the settings page, and as
// the device login, add and modify dialogs fill them in after the next start, whoever is logged
// in.

#include "CDeviceAddDialog.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CSystemConfig.h"
#include "DeviceDefaults.h"
#include "MainWindowRig.h"
#include "SystemConfigFixture.h"
#include "UserRights.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devicedefaults {

namespace {

// The operator logged in, whose name the dialogs must not take for the devices' user.
const QString kOperator = QStringLiteral("keeper");

// The user name and password fields of a dialog of that kind, as it opens.
QPair<QString, QString> FilledIn(const QString& dialog)
{
    if (dialog == QLatin1String("login")) {
        CDeviceLogindialog login(nullptr);
        return {login.findChild<QLineEdit*>("lineUserName")->text(), login.findChild<QLineEdit*>("linePassword")->text()};
    }
    if (dialog == QLatin1String("add")) {
        CDeviceAddDialog add;
        add.InitDevice(0, nullptr);
        return {add.findChild<QLineEdit*>("lineUserName")->text(), add.findChild<QLineEdit*>("linePassword")->text()};
    }
    CDeviceModifyDialog modify(nullptr);
    return {modify.GetUserName(), modify.GetPassword()};
}

} // namespace

class tst_DeviceDefaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogsFillTheSetting_data();
    void dialogsFillTheSetting();

private:
    std::unique_ptr<MainWindowRig> m_rig;
};

void tst_DeviceDefaults::initTestCase()
{
    m_rig = std::make_unique<MainWindowRig>(MainWindowParts{}, MainWindowRig::Modules{}, 0, kOperator);
    // The settings page saves only for a user with its right.
    m_rig->Context()->m_nUserRights = ALL_MENU_RIGHTS;
}

void tst_DeviceDefaults::cleanupTestCase()
{
    m_rig.reset();
}

void tst_DeviceDefaults::dialogsFillTheSetting_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("setBy"); // "file": Config.ini edited; "page": the settings page saved
    QTest::addColumn<bool>("autoFill");
    for (const char* dialog : {"login", "add", "modify"}) {
        for (const char* setBy : {"file", "page"})
            QTest::addRow("%s dialog, set in the %s", dialog, setBy) << dialog << setBy << true;
    }
    QTest::newRow("add dialog, filling off") << "add"
                                             << "file" << false;
}

void tst_DeviceDefaults::dialogsFillTheSetting()
{
    QFETCH(QString, dialog);
    QFETCH(QString, setBy);
    QFETCH(bool, autoFill);
    CGlobalContext* context = m_rig->Context();
    SetDeviceDefaults(*context, false, QString(), QString(), QString());
    if (setBy == QLatin1String("file")) {
        SetDeviceDefaults(*context, autoFill, QStringLiteral("9100"), QStringLiteral("installer"),
                          QStringLiteral("Pa55"));
    } else {
        RecordingSettingsHost host;
        CSystemConfig page(nullptr, *context, host);
        page.findChild<QCheckBox*>("ckbAutoFill")->setChecked(autoFill);
        page.findChild<QLineEdit*>("linePort")->setText(QStringLiteral("9100"));
        page.findChild<QLineEdit*>("lineUserName")->setText(QStringLiteral("installer"));
        page.findChild<QLineEdit*>("linePassWord")->setText(QStringLiteral("Pa55"));
        QVERIFY(page.SaveConfig());
        // The device defaults the page saved act from the next start.
        context->LoadConfig();
    }

    const QPair<QString, QString> filled = FilledIn(dialog);
    QCOMPARE(filled.first, autoFill ? QStringLiteral("installer") : QString());
    QCOMPARE(filled.second, autoFill ? QStringLiteral("Pa55") : QString());
}

QTEST_MAIN(tst_DeviceDefaults)
} // namespace tst_devicedefaults

#include "tst_devicedefaults.moc"
