/*
 * Lays out a temporary installation from the resources folder and brings the client up in it
 * within the calling process. Start runs the steps in a fixed order: the files under m_root are
 * laid out and edited first, because the language, the context and the store are loaded after
 * them, and the main window is built last. The simulator, when asked for, comes before the
 * configuration, since its ports go into the copied device list. Waiting is done by running the
 * event loop, so logins can proceed meanwhile.
 */
#include "PageGalleryHost.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "DeviceSimProcess.h"
#include "DeviceStatus.h"
#include "FatherTabWidget.h"
#include "LogicModules.h"
#include "MessageTypes.h"
#include "PageFactories.h"
#include "PasswordCipher.h"
#include "RunTree.h"
#include "StartupSequence.h"
#include "StartupServices.h"
#include "UserRights.h"
#include "WindowParts.h"
#include "XMLUserInfo.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

namespace {

const QString kAdministrator = QStringLiteral("admin");

void Complain(const QString& text)
{
    QTextStream(stderr) << "page_gallery: " << text << '\n';
}

// Every listening port of the demo configuration becomes 0, so the system picks free ones and a
// demo that already runs on this machine keeps its own.
QJsonValue WithFreePorts(const QJsonValue& value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray())
            array.append(WithFreePorts(item));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    // Keys are compared whole, and a match is overwritten whatever it held. Other values are
    // descended into, so {"a": [{"port": 8000}]} becomes {"a": [{"port": 0}]}.
    for (auto field = object.begin(); field != object.end(); ++field) {
        if (field.key() == QLatin1String("port") || field.key() == QLatin1String("control_port"))
            field.value() = 0;
        else
            field.value() = WithFreePorts(field.value());
    }
    return object;
}

// Stops at the first failure and leaves what was copied so far. Only files are listed, so an empty
// folder is not recreated, and QFile::copy refuses a target that already exists.
bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // The remainder keeps its leading slash: from "/r/Org", the file "/r/Org/a/b.xml" gives
        // "/a/b.xml", which is appended to the target folder.
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

PageGalleryHost::PageGalleryHost(const QString& resourcesFolder, int style)
    : m_resources(resourcesFolder)
    , m_style(style)
{
}

PageGalleryHost::~PageGalleryHost()
{
    // As the program ends: the window first, then the hub it posted into, then the devices.
    m_mainWindow.reset();
    // Start can give up before it creates the context, so there may be none to release.
    if (CGlobalContext* context = CGlobalContext::GetInstance())
        context->ReleaseLogicMdl();
    if (m_simulator)
        m_simulator->Stop();
}

QString PageGalleryHost::SkinName() const
{
    return SkinFolderName(m_style);
}

bool PageGalleryHost::Start(bool withSimulator)
{
    if (!m_root.isValid() || !CopyDemoOrganisation()) {
        Complain(QStringLiteral("cannot lay out an installation in %1").arg(m_root.path()));
        return false;
    }
    if (withSimulator && !StartSimulator())
        return false;
    WriteConfig();

    const QString programFolder = m_root.filePath(QStringLiteral("bin"));
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(programFolder);
    language->Load(m_root.filePath(QStringLiteral("Organization/Config.ini")));
    RegisterMessageTypes();
    RegisterLogicModules();
    RegisterPageFactories();
    RegisterMainWindowParts();
    CGlobalContext* context = CGlobalContext::CreateInstance(programFolder);
    // The sheet is found through the context's paths, so the context has to be created first.
    qApp->setStyleSheet(LoadStyleSheet(context->m_strQssPath, context->m_strSkinPath));
    CreateStartupServices();
    LogInAdministrator();

    CreateLogicHub(*context);
    CGuiCenter::GetInstance();
    m_mainWindow = std::make_unique<FatherTabWidget>();
    m_mainWindow->setWindowTitle(QStringLiteral("Welo"));
    m_mainWindow->resize(1024, 768);
    if (withSimulator) {
        m_mainWindow->LoadPreview();
        // A timeout is reported but does not make Start fail.
        WaitForLogins(30000);
    }
    return true;
}

bool PageGalleryHost::CopyDemoOrganisation()
{
    QDir root(m_root.path());
    if (!root.mkpath(QStringLiteral("bin")))
        return false;
    // These folders are linked to spare copying them. Organization is copied instead, because the
    // run rewrites its data.xml and Config.ini.
    for (const char* folder : {"ResourcesBlank", "ResourcesWhite", "Resources", "Language", "sound"})
        QFile::link(m_resources + QLatin1Char('/') + QLatin1String(folder), root.filePath(QLatin1String(folder)));
    QFile::link(RunTree::BinFolder() + QStringLiteral("/SDK"), root.filePath(QStringLiteral("bin/SDK")));
    return CopyFolder(m_resources + QStringLiteral("/Organization"), root.filePath(QStringLiteral("Organization")));
}

// The simulator has to be running before data.xml is edited: its ports are chosen by the system
// and can be asked for only after the start.
bool PageGalleryHost::StartSimulator()
{
    QFile demo(m_resources + QStringLiteral("/DeviceSim/devicesim.json"));
    if (!demo.open(QIODevice::ReadOnly)) {
        Complain(QStringLiteral("cannot read %1").arg(demo.fileName()));
        return false;
    }
    const QJsonValue config = WithFreePorts(QJsonDocument::fromJson(demo.readAll()).object());
    m_simulator = std::make_unique<DeviceSimProcess>();
    if (!m_simulator->Start(QJsonDocument(config.toObject()).toJson())) {
        Complain(QStringLiteral("the device simulator did not start: %1").arg(m_simulator->Output()));
        return false;
    }
    // The copy's devices point at this simulator; device ids are the simulator's.
    QFile data(m_root.filePath(QStringLiteral("Organization/data.xml")));
    if (!data.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromUtf8(data.readAll()).split(QLatin1Char('\n'));
    data.close();
    static const QRegularExpression deviceId(QStringLiteral("<Device ID=\"(\\d+)\""));
    static const QRegularExpression port(QStringLiteral(" Port=\"\\d+\""));
    // Works line by line, so a device's ID and Port are matched when they share a line. With
    // ID="3" and simulator port 40123, Port="8000" becomes Port="40123". The space in front of
    // Port in the pattern keeps attributes that merely end in "Port" unchanged.
    for (QString& line : lines) {
        const QRegularExpressionMatch match = deviceId.match(line);
        if (match.hasMatch())
            line.replace(port, QStringLiteral(" Port=\"%1\"").arg(m_simulator->DevicePort(match.captured(1).toInt())));
    }
    if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    data.write(lines.join(QLatin1Char('\n')).toUtf8());
    return true;
}

void PageGalleryHost::WriteConfig()
{
    CIniFile config(m_root.filePath(QStringLiteral("Organization/Config.ini")));
    config.SetValue(QStringLiteral("Login"), QStringLiteral("First"), QStringLiteral("false"));
    config.SetValue(QStringLiteral("Login"), QStringLiteral("User"), kAdministrator);
    config.SetValue(QStringLiteral("style"), QStringLiteral("style"), m_style);
    config.Sync();
}

// Does without a login dialog: the account is added to the user list, then the context and the
// store are given the same user directly. The context must already exist.
void PageGalleryHost::LogInAdministrator()
{
    UserInfo_t administrator;
    administrator.name = kAdministrator;
    QByteArray password;
    EncryptPassword(QByteArray(), password, kAdministrator.toUtf8());
    administrator.pwd = QString::fromLatin1(password);
    // The user record takes the rights in encoded form, while the context below takes the plain
    // value.
    administrator.right = EncodeMenuRights(ALL_MENU_RIGHTS, kAdministrator);
    XMLUserInfo::AddUser(administrator);

    CGlobalContext* context = CGlobalContext::GetInstance();
    context->currentUser = kAdministrator;
    context->m_nUserRights = ALL_MENU_RIGHTS;
    context->userChannelRights.insert(kAdministrator, kAdministrator);
    context->InitUserChannelRights();
    context->LoadImages();
    CDataCenter* store = CDataCenter::GetInstance();
    store->m_strUserName = kAdministrator;
    store->LoadAll();
}

void PageGalleryHost::WaitForLogins(int limit_ms)
{
    CDataCenter* store = CDataCenter::GetInstance();
    // Collects the names of devices still logged out. Each device obtained from the store is
    // released after its name has been copied.
    const auto loggedOut = [store] {
        QStringList names;
        for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
            if (store->GetDeviceStatus(device->ID) != DEVICE_LOGGED_IN)
                names << QString::fromUtf8(device->DevName);
            device->Release();
        }
        return names;
    };
    const QDeadlineTimer deadline(limit_ms);
    QStringList waiting = loggedOut();
    // Checks every 50 ms, so a limit of 30000 allows about 600 rounds. With no devices, or all of
    // them logged in, it returns without waiting.
    while (!waiting.isEmpty() && !deadline.hasExpired()) {
        RunEventsFor(50);
        waiting = loggedOut();
    }
    if (!waiting.isEmpty())
        Complain(QStringLiteral("not logged in after %1 ms: %2").arg(limit_ms).arg(waiting.join(QStringLiteral(", "))));
}

void PageGalleryHost::RunEventsFor(int duration_ms)
{
    QEventLoop loop;
    // The timer can fire only once exec runs, so quit cannot come too early, even for a duration
    // of 0. Other events are handled meanwhile, so slots may run before this returns.
    QTimer::singleShot(duration_ms, &loop, &QEventLoop::quit);
    loop.exec();
}
