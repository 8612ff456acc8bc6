#pragma once

#include "RunTree.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A device simulator started for one test or benchmark: its config is written to a temporary
// folder, every port is chosen by the system (write "port": 0) and read back from its ready lines.
// The simulator dies with the thread that started it, also when this process is killed, so call
// Start from a thread that outlives it (the main thread).
class DeviceSimProcess
{
public:
    DeviceSimProcess() = default;
    ~DeviceSimProcess();

    // Starts NyDeviceSim from the run tree and waits until it is ready.
    bool Start(const QByteArray& config_json);
    // Asks the simulator to quit, and kills it when it does not.
    void Stop();
    // SIGKILL, as a crashed device would look.
    void Kill();

    quint16 DevicePort(int device_id) const { return m_device_ports.value(device_id); }
    quint16 ControlPort() const { return m_control_port; }
    quint16 DirectoryPort() const { return m_directory_port; }
    quint16 LanSearchPort() const { return m_lan_search_port; }
    quint16 CloudPort() const { return m_cloud_port; }
    qint64 Pid() const { return m_process.processId(); }
    QString Output() const { return m_output; }

    // Sends one control command and returns the answer line ("OK ..." or "ERR ...").
    QString Control(const QString& command) const;
    // Sends SIGSTOP / SIGCONT, as a hung and a recovered device would look.
    void Pause();
    void Resume();

    // The run tree's bin folder, which the simulator is started from.
    static QString BinFolder() { return RunTree::BinFolder(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
    QMap<int, quint16> m_device_ports;
    quint16 m_control_port = 0;
    quint16 m_directory_port = 0;
    quint16 m_lan_search_port = 0;
    quint16 m_cloud_port = 0;
};
