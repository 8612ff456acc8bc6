#include "StartupSequence.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CInformation.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "CLogining.h"
#include "CRecordFileStore.h"
#include "CSdkManager.h"
#include "ConfigDefaults.h"
#include "ConfigFileRepair.h"
#include "FatherTabWidget.h"
#include "InstanceLock.h"
#include "LockedOutNotice.h"
#include "LogicModules.h"
#include "MessageTypes.h"
#include "NewPlayer.h"
#include "PageFactories.h"
#include "PasswordKeyNotice.h"
#include "QtMessageRoute.h"
#include "SetAsideNotices.h"
#include "SkinStyleSheet.h"
#include "StartupServices.h"
#include "TerminationSignals.h"
#include "UntoldConfigRepairs.h"
#include "WindowParts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <utility>

QString WindowTitleFromPath(const QString& applicationFilePath)
{
    QString name = applicationFilePath.mid(applicationFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString LoadStyleSheet(const QString& qssFolder, const QString& skinFolder)
{
    return ReadSkinStyleSheet(qssFolder + QStringLiteral("/mystylesheet.qss"), skinFolder);
}

namespace {

enum class Road { Login, MainWindow, Exit };

// The first-run wizard decides what comes next.
Road RunFirstRunWizard()
{
    int result = 0;
    {
        CInitialization wizard;
        wizard.resize(568, 376);
        result = wizard.exec();
    }
    const CGlobalContext* context = CGlobalContext::GetInstance();
    if (result != QDialog::Accepted || context->m_bRestartPending)
        return Road::Exit;
    return context->m_bLoginRequired ? Road::Login : Road::MainWindow;
}

// Nobody could log in: the operator is told why and may run the wizard, the way back in.
Road OfferFirstRunWizard(const QString& notice)
{
    CInformation question(nullptr);
    question.SetText(notice);
    question.ShowCancel();
    return question.exec() == 1 ? RunFirstRunWizard() : Road::Login;
}

// A new installation, or one whose organisation folder was deleted, starts as a first run.
void MakeMissingOrganisationFolder(const QString& folder)
{
    if (QFileInfo::exists(folder))
        return;
    if (!QDir().mkpath(folder) || !WriteFirstRunConfig(folder + QStringLiteral("/Config.ini")))
        qWarning("The organisation folder %s cannot be made", qPrintable(folder));
}

bool RunLogin(const QString& title)
{
    CLogin login;
    login.resize(754, 478);
    login.setWindowTitle(title);
    return login.exec() == QDialog::Accepted;
}

int RunMainWindow(QApplication& app, const QString& title, CLogining& splash, UntoldConfigRepairs& untold)
{
    FatherTabWidget mainWindow;
    mainWindow.setWindowTitle(title);
    mainWindow.resize(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only the work area's size counts, not its origin.
        const QRect available = screen->availableGeometry();
        mainWindow.move((available.width() - mainWindow.width()) / 2, (available.height() - mainWindow.height()) / 2);
    }
    mainWindow.LoadPreview();
    mainWindow.show();
    splash.close();
    SetAsideFiles setAside = DeviceStoreSetAside(*CDataCenter::GetInstance());
    setAside.configs = untold.All();
    setAside.recordIndex = CRecordFileStore::GetInstance()->IndexSetAside();
    ShowSetAsideNotices(&mainWindow, setAside);
    // Told now to a user who logged in; a start that never got this far told nobody.
    untold.Forget();
    // However the client ends (window closed, quit, a termination signal), sound and capture
    // stop while the main window and everything a callback could reach still stand.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow,
                     [] { CSdkManager::GetInstance()->StopPlaySdkAudio(); });
    // The pages and playing windows the next start reopens.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow, &FatherTabWidget::SavePreview);
    // A termination signal taken while the window came up ended no loop: this one ends at once.
    if (TerminationSignals::QuitRequested())
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

// The whole run, from the language to the main window's end; the instance lock is held inside.
int RunClient(QApplication& app, const QString& programFolder)
{
    const QString title = WindowTitleFromPath(QCoreApplication::applicationFilePath());

    const QString orgFolder = QDir::cleanPath(programFolder + QStringLiteral("/../Organization"));
    MakeMissingOrganisationFolder(orgFolder);
    const QString configPath = orgFolder + QStringLiteral("/Config.ini");
    // Before anything reads the settings, so a damaged file loses nothing it still holds.
    UntoldConfigRepairs untoldRepairs(orgFolder);
    untoldRepairs.Keep(RepairConfigFile(configPath));
    SetDebugLinesWanted(CIniFile(configPath).Text(QStringLiteral("Logs"), QStringLiteral("DebugLines")) ==
                        QLatin1String("true"));
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(programFolder);
    language->Load(configPath);

    RegisterMessageTypes();
    RegisterLogicModules();
    RegisterPageFactories();
    RegisterMainWindowParts();

    CGlobalContext* context = CGlobalContext::CreateInstance(programFolder);
    app.setStyleSheet(LoadStyleSheet(context->m_strQssPath, context->m_strSkinPath));

    // The folder as it should be, not as found: a folder that is missing or cannot be written
    // is said here.
    InstanceLock instanceLock(orgFolder);
    if (!instanceLock.Acquire())
        return 1;
    // Of several key lines the settings reader took one; the one the passwords open with is
    // taken before anything deciphers with it, and the secrets of the settings read again.
    const SiteKeyChoice siteKey = ChooseSiteKey(context->ConfigFilePath());
    if (siteKey.kept != 0) {
        context->LoadConfig();
        CInformation notice(nullptr);
        notice.SetText(SiteKeyChoiceNotice(siteKey));
        notice.exec();
    }
    CreateStartupServices();

    Road road = Road::Login;
    const CIniFile config(context->ConfigFilePath());
    NewPlayer::GetInstance()->SetRendererChoice(
        RendererChoiceFromText(config.Text(QLatin1String(kVideoSection), QLatin1String(kRendererKey))));
    if (config.Text(QStringLiteral("Login"), QStringLiteral("First")) == QLatin1String("true"))
        road = RunFirstRunWizard();
    if (road == Road::Login && !TerminationSignals::QuitRequested()) {
        const QString notice = LockedOutNotice(context->m_strUserFilePath);
        if (!notice.isEmpty())
            road = OfferFirstRunWizard(notice);
    }

    if (road == Road::Login && !TerminationSignals::QuitRequested())
        road = RunLogin(title) ? Road::MainWindow : Road::Exit;
    if (road == Road::Exit || TerminationSignals::QuitRequested())
        return 0;
    // Covers the time the main window takes to come up.
    CLogining splash;
    splash.resize(754, 478);
    splash.show();
    QCoreApplication::processEvents();
    // The modules register their callbacks on every loaded network SDK as the hub makes them, so
    // the libraries load first (the main window's own load then finds them all loaded): without
    // that, device alarms and lost connections would never reach the client.
    CSdkManager::GetInstance()->Init();
    // The pages reach the logic modules through the hub; the main window releases it as it goes.
    CreateLogicHub(*context);
    // The page registry makes the event page at once, so it is first made here.
    CGuiCenter::GetInstance();
    return RunMainWindow(app, title, splash, untoldRepairs);
}

} // namespace

void StartSuccessorDetached()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

int RunStartup(QApplication& app, const QString& programFolder, const SuccessorLauncher& startSuccessor)
{
    const int code = RunClient(app, programFolder);
    // Only now: the window, its services and the instance lock are gone, so the successor does
    // not find the organisation folder held.
    // A restart asked for by switch user, the settings or the first-run wizard.
    CGlobalContext* const context = CGlobalContext::GetInstance();
    const bool asked = context->m_bStartSuccessor.exchange(false);
    const bool askedByWizard = std::exchange(context->m_bRestartPending, 0) != 0;
    if ((asked || askedByWizard) && startSuccessor)
        startSuccessor();
    return code;
}
