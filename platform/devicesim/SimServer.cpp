/*
 * Builds the parts of a simulator process from its configuration, opens their ports and paces the
 * media. The constructor creates objects without opening ports; Start then makes them listen and
 * sets the media clock going last. From there a timer calls OnMediaTick, which compares the frames
 * sent with the frames due by elapsed time, so late timer ticks do not add up to drift. Services
 * absent from the configuration stay null, and Start and ReadyReport pass over them.
 */
#include "SimServer.h"

#include "CloudServer.h"
#include "ControlServer.h"
#include "DirectoryServer.h"
#include "H264ClipEncoder.h"
#include "LanSearchResponder.h"
#include "SimDevice.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// At 25 frames a second this is 40 ms. The division is whole-number, so a rate that does not
// divide 1000 would give too short a period and stream too fast.
constexpr qint64 kFramePeriod_ms = 1000 / H264ClipEncoder::kFramesPerSecond;
// After a long pause (a stopped process) the clock jumps ahead instead of sending a burst.
constexpr qint64 kMaxCatchUp_frames = 5;

} // namespace

SimServer::SimServer(const SimConfig& config, QObject* parent)
    : QObject(parent)
    , m_config(config)
{
    for (const SimDeviceConfig& device : config.devices)
        m_devices.append(new SimDevice(device, &m_clips, this));
    // The quit is queued, so it takes effect from the event loop after the running command has
    // returned, not in the middle of it.
    m_commands = std::make_unique<ControlCommands>(m_devices, [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    m_control = new ControlServer(m_commands.get(), this);
    // Keyed by device id: a device listed under several accounts keeps the state of the last one,
    // since insert replaces the value.
    QHash<QString, bool> cloud_states;
    for (const SimCloudAccount& account : config.cloud.accounts) {
        for (const SimCloudDevice& device : account.devices) {
            if (!device.id.isEmpty())
                cloud_states.insert(device.id, device.online);
        }
    }
    if (config.has_directory)
        m_directory =
            new DirectoryServer(config.directory_user, config.directory_password, m_devices, cloud_states, this);
    if (config.has_lan_search)
        m_lan_search = new LanSearchResponder(m_devices, this);
    if (config.has_cloud)
        m_cloud = new CloudServer(config.cloud, this);
    // Qt's default coarse timer may be off by about 5 percent, 2 ms on a 40 ms period.
    m_media_timer.setTimerType(Qt::PreciseTimer);
    m_media_timer.setInterval(static_cast<int>(kFramePeriod_ms));
    connect(&m_media_timer, &QTimer::timeout, this, &SimServer::OnMediaTick);
}

SimServer::~SimServer() = default;

bool SimServer::Start(QString* error)
{
    // A device whose port another program holds stays offline; the others serve all the same.
    m_not_started.clear();
    for (SimDevice* device : m_devices) {
        QString device_error;
        if (!device->Listen(&device_error))
            m_not_started.append(device_error);
    }
    if (!m_control->Listen(m_config.control_port, error))
        return false;
    if (m_directory && !m_directory->Listen(m_config.directory_port, error))
        return false;
    if (m_lan_search && !m_lan_search->Listen(m_config.lan_search_port, error))
        return false;
    if (m_cloud && !m_cloud->Listen(error))
        return false;
    // Pacing uses the monotonic clock and the wall clock is read just once, so a later change of
    // system time neither stalls the stream nor bends its timestamps.
    m_media_clock.start();
    m_media_origin_ms = QDateTime::currentMSecsSinceEpoch();
    m_media_timer.start();
    return true;
}

QString SimServer::ReadyReport() const
{
    QString report;
    for (const SimDevice* device : m_devices) {
        if (device->Port() != 0)
            report += QStringLiteral("device %1 port %2\n").arg(device->Config().id).arg(device->Port());
    }
    report += QStringLiteral("control port %1\n").arg(m_control->Port());
    if (m_directory)
        report += QStringLiteral("directory port %1\n").arg(m_directory->Port());
    if (m_lan_search)
        report += QStringLiteral("lan search port %1\n").arg(m_lan_search->Port());
    if (m_cloud)
        report += QStringLiteral("cloud port %1\n").arg(m_cloud->Port());
    report += QStringLiteral("ready\n");
    return report;
}

void SimServer::OnMediaTick()
{
    // With 1000 ms elapsed, 25 frames are due. If 10 were sent, the gap of 15 exceeds 5: the count
    // jumps to 20, frames 20 to 24 go out and 10 to 19 are dropped. The stamps show the gap, as
    // they follow from the frame number.
    const qint64 due = m_media_clock.elapsed() / kFramePeriod_ms;
    if (due - m_frames_sent > kMaxCatchUp_frames)
        m_frames_sent = due - kMaxCatchUp_frames;
    // Each frame carries the time it was due, as a camera stamps its capture time: frames a late
    // tick catches up with are still a frame period apart.
    for (; m_frames_sent < due; ++m_frames_sent) {
        const qint64 frame_ms = m_media_origin_ms + m_frames_sent * kFramePeriod_ms;
        for (SimDevice* device : m_devices)
            device->SendMedia(frame_ms);
    }
}
