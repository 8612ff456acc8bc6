#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into an orderly QCoreApplication::quit(), so a client asked
// to stop by its session or a script leaves its dialogs and saves like a user's quit.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // GUI thread. Whether a termination signal was taken. QCoreApplication::exit() ends only the
    // loops running when it is called, so one taken while start-up pumped events outside any loop
    // would be lost; start-up asks here before each loop it enters.
    static bool QuitRequested();

private:
    static void OnSignal(int signalNumber);
    void slot_Activated();

    QSocketNotifier* m_pNotifier = nullptr;
};
