#pragma once

#include "CGlobalContext.h"
#include "CLogicMdl.h"
#include "FatherTabWidget.h"
#include "FixtureTree.h"
#include "TestModules.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The main window on a throw-away organisation folder, with a hub of the given modules; by
// default a configuration module that records what reaches it and answers every request with -1. Messages pushed into the context's
// queue run through the window's real pump and dispatcher. Every signal the window emits is
// logged by name, in order, on the test's thread; the arguments of the signals the dispatcher
// emits are logged beside, per signal.
class MainWindowRig : public QObject
{
    Q_OBJECT
public:
    using Modules = std::vector<std::pair<int, CLogicMdl::ModuleFactory>>;

    // Builds the context, store, hub and window; the parts are handed to the window first.
    // A skin style of 1 or 2 stages the shipped skins and picks that one. A user name makes
    // that user the logged-in one, whose log tables are written; by default nobody is.
    explicit MainWindowRig(const MainWindowParts& parts = {}, Modules modules = {}, int skinStyle = 0,
                           const QString& userName = {});
    ~MainWindowRig() override;

    FatherTabWidget* Window() const { return m_window.get(); }
    // The throw-away installation; its bin/ holds the backup stand-in the window starts.
    const FixtureTree& Tree() const { return m_tree; }
    CGlobalContext* Context() const;
    RecordingModule* ConfigureModule() const { return m_configure; }
    // Destroys the window, which runs its quit sequence.
    void DestroyWindow();
    // Adds a device on 127.0.0.1 at that port to the store through the window, as the add dialog
    // does, user admin; its id, 0 on failure.
    int AddDevice(const char* name, int port, const char* password);

    void Push(const Inner_Msg_t& message);
    // Pushes a marker behind everything pushed so far and waits until the pump dispatched it.
    // The marker itself is not logged.
    bool WaitDispatched();
    QStringList Signals() const { return m_signals; }
    // The arguments of each emission of that signal, "a,b,c".
    QStringList Args(const QString& signal) const { return m_args.value(signal); }
    void ClearSignals();
    // Signals are no longer logged from now on (the marker still is seen): a bench that runs the
    // window for long measures the window's memory, not the log's.
    void StopLoggingSignals();

    static Inner_Msg_t Notify(int msgId);
    // The texts of the operation-log rows of the last hour that the dispatcher filed, in table order.
    static QList<QByteArray> OperationLogTexts();

private slots:
    void OnAnySignal();

private:
    void LogSignals();
    template <typename... A>
    void LogArgs(void (FatherTabWidget::*signal)(A...), const char* name);

    FixtureTree m_tree;
    RecordingModule* m_configure = nullptr;
    std::unique_ptr<FatherTabWidget> m_window;
    QStringList m_signals;
    QMap<QString, QStringList> m_args;
    bool m_markerSeen = false;
    bool m_logging = true;
};
