/*
 * Turns the entries read by CSdkInfoXml into loaded libraries, each wrapped in a binder and stored
 * by factory id. The constructor only reads the description file; Init loads the libraries, so
 * lookups give null until it has run. Lookups and walks return plain pointers that the manager
 * goes on owning. The walk cursors are the one thing changed after Init, and a mutex guards them.
 */
#include "CSdkManager.h"

#include "CNetSdkApi.h"
#include "CPlaySdkApi.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

const QString kDescriptionFile = QStringLiteral("/SDKInfo.xml");

// Loads a library named in the description file from the SDK folder; null when it is refused or
// does not load.
std::unique_ptr<QLibrary> LoadSdkLibrary(const QString& sdkFolder, const char* relativePath, QString& error)
{
    const QString relative = QString::fromUtf8(relativePath);
    if (!CSdkInfoXml::IsInsideSdkFolder(relative)) {
        error = QStringLiteral("refused: not inside the SDK folder");
        return nullptr;
    }
    auto library = std::make_unique<QLibrary>(sdkFolder + QLatin1Char('/') + relative);
    // Loading at once, not at the first symbol lookup, means that a binder in the maps has a
    // library that really loaded.
    if (!library->load()) {
        error = library->errorString();
        return nullptr;
    }
    return library;
}

template <typename Binder>
Binder* FindBinder(const QMap<int, std::shared_ptr<Binder>>& binders, int fac)
{
    // constFind neither inserts a missing id nor detaches the map, so concurrent lookups leave it
    // unchanged.
    const auto it = binders.constFind(fac);
    return it == binders.constEnd() ? nullptr : it.value().get();
}

template <typename Binder>
Binder* BinderAt(const QMap<int, std::shared_ptr<Binder>>& binders,
                 typename QMap<int, std::shared_ptr<Binder>>::const_iterator it)
{
    return it == binders.constEnd() ? nullptr : it.value().get();
}

} // namespace

CSdkManager* CSdkManager::GetInstance()
{
    static CSdkManager* const instance = [] {
        auto* manager = new CSdkManager([] { return QCoreApplication::applicationDirPath(); });
        // At the application's end, while every loaded library is still whole: exit handlers
        // would run only after the libraries' own static objects were destroyed.
        qAddPostRoutine([] { GetInstance()->UnInitAtProcessEnd(); });
        // The routine registered above calls GetInstance only when it runs, after this static has
        // been set. Calling it during this initialisation would re-enter the static.
        return manager;
    }();
    return instance;
}

void CSdkManager::ReleaseInstance()
{
}

CSdkManager::CSdkManager(std::function<QString()> programFolder)
    : m_programFolder(std::move(programFolder))
{
    SetProgramFolder(m_programFolder());
    Load(m_strSdkDir + kDescriptionFile);
    // The array starts as zeros, and 0 is a valid factory id. Filling it with -1 lets
    // GetDecodeFactory tell an id without an entry from one decoded by factory 0.
    m_decodeFactories.fill(-1);
}

CSdkManager::~CSdkManager() = default;

void CSdkManager::Init()
{
    const QString programFolder = m_programFolder();
    // An unchanged folder keeps the entries already read. After a move they are read again, but
    // binders already loaded stay, because the loaders skip ids they hold.
    if (programFolder != m_strAppDir) {
        SetProgramFolder(programFolder);
        Load(m_strSdkDir + kDescriptionFile);
        m_decodeFactories.fill(-1);
    }
    LoadNetSdks();
    LoadPlaySdks();
}

void CSdkManager::SetProgramFolder(const QString& folder)
{
    m_strAppDir = folder;
    m_strSdkDir = folder + QStringLiteral("/SDK");
}

void CSdkManager::LoadNetSdks()
{
    for (const NETSDKINFO& entry : std::as_const(m_netSdkInfos)) {
        // Set before the skip below, so that a second Init restores it for libraries already
        // loaded after the table was reset to -1.
        m_decodeFactories[entry.fac] = entry.decode;
        // An id whose load failed earlier is not in the map, so another Init tries it again.
        if (m_netSdks.contains(entry.fac))
            continue;
        qDebug() << "network SDK" << entry.fac << m_strSdkDir + QLatin1Char('/') + QString::fromUtf8(entry.path);
        QString error;
        std::unique_ptr<QLibrary> module = LoadSdkLibrary(m_strSdkDir, entry.path, error);
        if (!module) {
            qDebug() << "------" << error;
            continue;
        }
        m_netSdks.insert(entry.fac, std::make_shared<CNetSdkApi>(entry.fac, std::move(module)));
    }
}

void CSdkManager::LoadPlaySdks()
{
    for (const PLAYSDKINFO& entry : std::as_const(m_playSdkInfos)) {
        if (m_playSdks.contains(entry.fac))
            continue;
        QString error;
        std::unique_ptr<QLibrary> module = LoadSdkLibrary(m_strSdkDir, entry.path, error);
        if (module)
            m_playSdks.insert(entry.fac, std::make_shared<CPlaySdkApi>(entry.fac, std::move(module)));
    }
}

CNetSdkApi* CSdkManager::GetNetSdk(int fac) const
{
    return FindBinder(m_netSdks, fac);
}

CPlaySdkApi* CSdkManager::GetPlaySdk(int fac) const
{
    return FindBinder(m_playSdks, fac);
}

CNetSdkApi* CSdkManager::FirstNetSdk()
{
    // Guards the cursor that the walking threads share; the binder map itself is only read.
    QMutexLocker locker(&m_cursorMutex);
    return BinderAt(m_netSdks, m_netCursor.First(m_netSdks));
}

CNetSdkApi* CSdkManager::NextNetSdk()
{
    QMutexLocker locker(&m_cursorMutex);
    return BinderAt(m_netSdks, m_netCursor.Next(m_netSdks));
}

CPlaySdkApi* CSdkManager::FirstPlaySdk()
{
    QMutexLocker locker(&m_cursorMutex);
    return BinderAt(m_playSdks, m_playCursor.First(m_playSdks));
}

CPlaySdkApi* CSdkManager::NextPlaySdk()
{
    QMutexLocker locker(&m_cursorMutex);
    return BinderAt(m_playSdks, m_playCursor.Next(m_playSdks));
}

int CSdkManager::GetNetSdkCount() const
{
    return static_cast<int>(m_netSdks.size());
}

int CSdkManager::GetDecodeFactory(int fac) const
{
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (fac < 0 || fac >= NET_FACTORY_COUNT)
        return -1;
    return m_decodeFactories[static_cast<size_t>(fac)];
}

void CSdkManager::UnInitAtProcessEnd()
{
    if (CNetSdkApi* first = GetNetSdk(0))
        first->Brav_UnInitSDK();
}

void CSdkManager::StopPlaySdkAudio()
{
    // Neither call takes a port, so one of each per library is enough.
    for (const std::shared_ptr<CPlaySdkApi>& playSdk : std::as_const(m_playSdks)) {
        playSdk->PlayApi_CloseAudioRecord();
        playSdk->PlayApi_StopSound();
    }
}
