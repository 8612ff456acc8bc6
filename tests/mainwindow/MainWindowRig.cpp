#include "MainWindowRig.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "FixedLoadSampler.h"
#include "FixedText.h"
#include "MessageTypes.h"
#include "MessageView.h"
#include "SkinStaging.h"

#include <QMetaMethod>
#include <QTcpServer>
#include <QtTest>

namespace {
// The device id of the marker notification (17), which no test device has.
constexpr int kMarkerDevice = 987654;

QString Text(const QString& value)
{
    return value;
}
QString Text(const Inner_Msg_t& message)
{
    return QStringLiteral("%1/%2/%3").arg(message.nMsgId).arg(message.nSeq).arg(message.nParam[0]);
}
template <typename T>
QString Text(const T& value)
{
    return QString::number(value);
}
} // namespace

MainWindowRig::MainWindowRig(const MainWindowParts& parts, Modules modules, int skinStyle, const QString& userName)
{
    RegisterMessageTypes();
    m_tree.WriteEmptyOrganisation();
    if (skinStyle != 0)
        StageSkins(m_tree, skinStyle);
    // The English texts the program ships, so translated texts read as the operator sees them.
    QFile english(qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/Language/English.ini");
    if (english.open(QIODevice::ReadOnly))
        m_tree.WriteFile("Language/English.ini", english.readAll());
    CInitLanguage::GetInstance()->Init(m_tree.ProgramFolder());
    CInitLanguage::GetInstance()->Load(m_tree.OrgFolder() + "/Config.ini");
    CDataCenter::ReleaseInstance();
    CGlobalContext* context = CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    context->currentUser = userName;
    CDataCenter::GetInstance()->m_strUserName = userName;
    CDataCenter::GetInstance()->LoadAll();
    // This tree keeps logs for 0 days, so the log database's first clean-up, about ten seconds
    // after it opened, would remove every row a test wrote and has yet to read back.
    CDataCenter::GetInstance()->GetProcessInfoDb().StopCleanup();

    if (modules.empty()) {
        modules.emplace_back(MODULE_CONFIGURE, [this](CProcessBase* router) {
            m_configure = new RecordingModule(MODULE_CONFIGURE, router);
            return m_configure;
        });
    }
    for (const auto& [id, factory] : modules)
        CLogicMdl::SetModuleFactory(id, factory);
    // One hub with these modules; once it is released, nothing makes another.
    context->SetLogicMdlFactory(
        [] { return CGlobalContext::LogicMdlPtr(new CLogicMdl(), [](CLogicMdl* hub) { delete hub; }); });
    context->GetLogicMdl();
    context->SetLogicMdlFactory({});
    for (const auto& module : modules)
        CLogicMdl::SetModuleFactory(module.first, {});

    // The backup stand-in of this tree on a free loopback port, so a backup start runs it and
    // nothing waits on the box of a missing program.
    QFile::copy(QStringLiteral(VAULTIX3_PROGRAM), m_tree.ProgramFolder() + QStringLiteral("/Vaultix3"));
    CClient::Settings backup;
    backup.programFile = m_tree.ProgramFolder() + QStringLiteral("/Vaultix3");
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    backup.port = probe.serverPort();
    probe.close();
    FatherTabWidget::SetBackupSettings(backup);

    // A calm machine unless the test says otherwise: a busy one makes the quit keep the last
    // windows file instead of writing the present windows.
    MainWindowParts rigParts = parts;
    if (!rigParts.loadSampler)
        rigParts.loadSampler = [] { return std::make_unique<FixedLoadSampler>(20, QStringLiteral("120,000 K")); };
    FatherTabWidget::SetParts(rigParts);
    m_window = std::make_unique<FatherTabWidget>();
    LogSignals();
}

MainWindowRig::~MainWindowRig()
{
    DestroyWindow();
    FatherTabWidget::SetParts({});
    FatherTabWidget::SetBackupSettings({});
    CGlobalContext::ReleaseInstance();
}

CGlobalContext* MainWindowRig::Context() const
{
    return CGlobalContext::GetInstance();
}

void MainWindowRig::DestroyWindow()
{
    m_window.reset();
    m_configure = nullptr;
}

void MainWindowRig::Push(const Inner_Msg_t& message)
{
    Context()->PushGuiMsg(message);
}

Inner_Msg_t MainWindowRig::Notify(int msgId)
{
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = INNER_MSG_NOTIFY;
    return message;
}

QList<QByteArray> MainWindowRig::OperationLogTexts()
{
    const qint64 now_s = QDateTime::currentSecsSinceEpoch();
    Alarm_Log_Entry_t entries[16] = {};
    Operate_Log_Record_t rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i].pEntry = &entries[i];
    Operate_Log_Query_t query;
    query.tStart = now_s - 3600;
    query.tEnd = now_s + 3600;
    query.pRecords = rows;
    query.nMax = 16;
    QList<QByteArray> texts;
    const int found = CDataCenter::GetInstance()->GetProcessInfoDb().QueryOperations(query);
    for (int i = 0; i < found; ++i)
        texts << QByteArray(rows[i].szDescription);
    return texts;
}

int MainWindowRig::AddDevice(const char* name, int port, const char* password)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, password);
    device.Port = port;
    QSignalSpy added(m_window.get(), &FatherTabWidget::sig_AddDevice);
    if (m_window->AddDevice(device) != 0 || added.count() != 1)
        return 0;
    return int(added.at(0).at(0).toLongLong());
}

bool MainWindowRig::WaitDispatched()
{
    m_markerSeen = false;
    Inner_Msg_t marker = Notify(MSG_NOTIFY_UPDATE_DEVICE);
    WriteMsg(DeviceMsg{kMarkerDevice}, marker);
    Push(marker);
    if (!QTest::qWaitFor([this] { return m_markerSeen; }, 10000))
        return false;
    // The marker's emission is the last one logged.
    if (m_logging) {
        m_signals.removeLast();
        m_args["sig_UpdateDevice"].removeLast();
    }
    return true;
}

void MainWindowRig::ClearSignals()
{
    m_signals.clear();
    m_args.clear();
}

void MainWindowRig::StopLoggingSignals()
{
    m_logging = false;
    ClearSignals();
}

void MainWindowRig::OnAnySignal()
{
    if (m_logging)
        m_signals << QString::fromLatin1(m_window->metaObject()->method(senderSignalIndex()).name());
}

template <typename... A>
void MainWindowRig::LogArgs(void (FatherTabWidget::*signal)(A...), const char* name)
{
    connect(m_window.get(), signal, this, [this, name](A... values) {
        if (!m_logging)
            return;
        QStringList texts{Text(values)...};
        m_args[QString::fromLatin1(name)] << texts.join(QLatin1Char(','));
    });
}

void MainWindowRig::LogSignals()
{
    const QMetaObject* meta = m_window->metaObject();
    const QMetaMethod any = metaObject()->method(metaObject()->indexOfSlot("OnAnySignal()"));
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        if (meta->method(index).methodType() == QMetaMethod::Signal)
            connect(m_window.get(), meta->method(index), this, any, Qt::QueuedConnection);
    }
    using W = FatherTabWidget;
    LogArgs(&W::sig_UpdateDevice, "sig_UpdateDevice");
    LogArgs(&W::sig_ptzOnLogicMsgAck, "sig_ptzOnLogicMsgAck");
    LogArgs(&W::sig_UpgradeResult, "sig_UpgradeResult");
    LogArgs(&W::sig_searchResult, "sig_searchResult");
    LogArgs(&W::sig_setVoice, "sig_setVoice");
    LogArgs(&W::sig_SetWndMessage, "sig_SetWndMessage");
    LogArgs(&W::sig_setColor, "sig_setColor");
    LogArgs(&W::sig_DanaResult, "sig_DanaResult");
    LogArgs(&W::sig_DevStutasResult, "sig_DevStutasResult");
    LogArgs(&W::sig_ReplayChange, "sig_ReplayChange");
    LogArgs(&W::sig_ReplayPos, "sig_ReplayPos");
    LogArgs(&W::sig_AliLoginResult, "sig_AliLoginResult");
    LogArgs(&W::sig_showTipMessage, "sig_showTipMessage");
    LogArgs(&W::sig_InsertOperateInfo, "sig_InsertOperateInfo");
    LogArgs(&W::sig_InsertAlarmInfo, "sig_InsertAlarmInfo");
    LogArgs(&W::sig_EnableRefresWnd, "sig_EnableRefresWnd");
    LogArgs(&W::sig_LoginDevice, "sig_LoginDevice");
    LogArgs(&W::sig_OnLogicMsgNotify, "sig_OnLogicMsgNotify");
    // The pump thread emits, so every connection above is a queued call, delivered in the order
    // the connections were made; connected last, the marker is seen only after its own emission
    // was logged by all of them.
    connect(m_window.get(), &FatherTabWidget::sig_UpdateDevice, this, [this](long devId) {
        if (devId == kMarkerDevice)
            m_markerSeen = true;
    });
}
