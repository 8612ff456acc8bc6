#pragma once

#include "ClipCache.h"
#include "ControlCommands.h"
#include "SimConfig.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <memory>

class CloudServer;
class ControlServer;
class DirectoryServer;
class LanSearchResponder;
class SimDevice;

// Everything one simulator process serves: its devices, the control socket, the directory,
// and the media clock that paces every stream at 25 frames per second.
class SimServer : public QObject
{
    Q_OBJECT
public:
    explicit SimServer(const SimConfig& config, QObject* parent = nullptr);
    ~SimServer() override;

    // False when the control socket or a configured service cannot listen. A device whose port
    // is taken does not stop the start: it stays offline and NotStarted names it.
    bool Start(QString* error);
    // Why each device that could not listen is offline, one text per device.
    const QStringList& NotStarted() const { return m_not_started; }
    // The lines a starter reads to learn the ports: "device <id> port <port>" (for each device
    // that listens), "control port
    // <port>", "directory port <port>", "lan search port <port>", "cloud port <port>" (the last
    // three when configured), then "ready".
    QString ReadyReport() const;
    const QList<SimDevice*>& Devices() const { return m_devices; }

private:
    void OnMediaTick();

    SimConfig m_config;
    ClipCache m_clips;
    QList<SimDevice*> m_devices;
    std::unique_ptr<ControlCommands> m_commands;
    ControlServer* m_control = nullptr;
    DirectoryServer* m_directory = nullptr;
    LanSearchResponder* m_lan_search = nullptr;
    CloudServer* m_cloud = nullptr;
    QTimer m_media_timer;
    QElapsedTimer m_media_clock;
    qint64 m_media_origin_ms = 0; // when the media clock started, milliseconds since 1970
    qint64 m_frames_sent = 0;
    QStringList m_not_started;
};
