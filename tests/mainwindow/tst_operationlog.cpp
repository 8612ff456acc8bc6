// The operation log: each operation a user does leaves its row in that user's operation table,
// and the row names the user.
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginMessages.h"
#include "MainWindowRig.h"
#include "MessageTypes.h"
#include "MessageView.h"
#include "NotifyMessages.h"

#include <QtTest>

#include <functional>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_operationlog {

namespace {

constexpr int kWait_ms = 10000;
const QString kUser = QStringLiteral("guard");

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

int AddDevice()
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "gate");
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = 17998;
    device.DevType = 1;
    device.TotalChannel = 1;
    return CDataCenter::GetInstance()->AddDevice(&device);
}

// The reply to a device login the user asked for.
void LoginReply(int result)
{
    Inner_Msg_t request{};
    request.nMsgId = MSG_LOGIN_DEVICE;
    request.nMsgType = INNER_MSG_REQUEST;
    WriteMsg(LoginDeviceMsg{false, AddDevice()}, request);
    Inner_Msg_t response = request;
    response.nMsgType = INNER_MSG_RESPONSE;
    response.nResult = result;
    CDeviceHandle::GetInstance()->OnResponse(request, response);
}

using Operation = std::function<void(MainWindowRig&)>;
// The row's text, built once the rig has loaded the language.
using RowText = std::function<QString()>;

} // namespace
}  // namespace tst_operationlog

Q_DECLARE_METATYPE(tst_operationlog::Operation)
Q_DECLARE_METATYPE(tst_operationlog::RowText)

namespace tst_operationlog {

class tst_OperationLog : public QObject
{
    Q_OBJECT
private slots:
    void operationLeavesItsRow_data();
    void operationLeavesItsRow();
    void nobodyLoggedIn();
};

void tst_OperationLog::operationLeavesItsRow_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<RowText>("row");
    QTest::newRow("login") << Operation([](MainWindowRig&) {})
                           << RowText([] { return "[guard]" + Tr("Main.Login System"); });
    QTest::newRow("device login") << Operation([](MainWindowRig&) { LoginReply(0); }) << RowText([] {
        return "[guard][gate]" + Tr("Oper.Device") + Tr("Tip.Login success");
    });
    QTest::newRow("failed device login") << Operation([](MainWindowRig&) { LoginReply(-1); }) << RowText([] {
        return "[guard][gate]" + Tr("Oper.Device") + Tr("Tip.Login error");
    });
    QTest::newRow("device deleted") << Operation([](MainWindowRig&) {
        const int devId = AddDevice();
        CDevicesWidget page;
        page.DeleteRow(page.FindLocalRow(devId));
    }) << RowText([] { return "[guard]" + Tr("Device.Del device,Ip:") + "127.0.0.1"; });
    // How the logic, the e-map editor and the record plan page file theirs.
    QTest::newRow("queued entry") << Operation([](MainWindowRig& rig) {
        Inner_Msg_t message = MainWindowRig::Notify(MSG_NOTIFY_LOG);
        WriteMsg(OperationLogMsg{kOperationLogKind, int32_t(QDateTime::currentSecsSinceEpoch())}, message);
        CopyFixedText(message.szText1, "Add device,CloudID:P2P-7");
        rig.Push(message);
    }) << RowText([] { return QStringLiteral("[guard]Add device,CloudID:P2P-7"); });
}

void tst_OperationLog::operationLeavesItsRow()
{
    QFETCH(Operation, operation);
    QFETCH(RowText, row);
    MainWindowRig rig({}, {}, 0, kUser);
    rig.Context()->m_nUserRights = 0xFFFF;
    operation(rig);
    QTRY_VERIFY2_WITH_TIMEOUT(MainWindowRig::OperationLogTexts().contains(row().toUtf8()),
                              MainWindowRig::OperationLogTexts().join(" | ").constData(), kWait_ms);
    CDeviceHandle::ReleaseInstance();
}

// Before anyone logs in there is no name to give.
void tst_OperationLog::nobodyLoggedIn()
{
    MainWindowRig rig;
    QTRY_COMPARE_WITH_TIMEOUT(MainWindowRig::OperationLogTexts(), QList<QByteArray>{Tr("Main.Login System").toUtf8()},
                              kWait_ms);
}

QTEST_MAIN(tst_OperationLog)
}  // namespace tst_operationlog

#include "tst_operationlog.moc"
