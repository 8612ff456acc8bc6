#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class DeviceSimProcess;
class FatherTabWidget;

// One skin's run of the gallery, built as the program starts: a throw-away installation holding
// a copy of the demo organisation with an administrator (no first-run wizard), the language,
// context and style sheet of the skin, the administrator logged in, the store loaded, the hub
// started and the main window built. Made and used on the GUI thread, once per process: the
// program's singletons live until the process ends.
class PageGalleryHost
{
public:
    PageGalleryHost(const QString& resourcesFolder, int style);
    ~PageGalleryHost();
    PageGalleryHost(const PageGalleryHost&) = delete;
    PageGalleryHost& operator=(const PageGalleryHost&) = delete;

    // False, having said why on standard error, when the installation or the simulator cannot
    // be made. With the simulator the demo devices are logged in before it returns; devices that
    // do not log in within the limit are named and the gallery goes on without them.
    bool Start(bool withSimulator);

    // The program's main window, every page's parent and the pages' broadcast point.
    FatherTabWidget* MainWindow() { return m_mainWindow.get(); }
    // Null unless the run started it.
    DeviceSimProcess* Simulator() { return m_simulator.get(); }
    // The skin folder's name ("ResourcesBlank", "ResourcesWhite"): the pictures' sub-folder.
    QString SkinName() const;
    // Runs the event loop for that long: pictures and replies arrive meanwhile.
    static void RunEventsFor(int duration_ms);

private:
    bool CopyDemoOrganisation();
    bool StartSimulator();
    void WriteConfig();
    void LogInAdministrator();
    void WaitForLogins(int limit_ms);

    QString m_resources;
    int m_style = 0;
    QTemporaryDir m_root;
    std::unique_ptr<DeviceSimProcess> m_simulator;
    std::unique_ptr<FatherTabWidget> m_mainWindow;
};
