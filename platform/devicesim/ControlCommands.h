#pragma once

#include <QList>
#include <QString>
#include <functional>

class SimDevice;

// The fault and inspection commands of the control socket, one line in, one line out
// ("OK ..." or "ERR reason"). The grammar is in platform/netsdk/README.md.
class ControlCommands
{
public:
    ControlCommands(const QList<SimDevice*>& devices, std::function<void()> quit);

    QString Execute(const QString& line);

private:
    SimDevice* FindDevice(const QString& id) const;

    QList<SimDevice*> m_devices;
    std::function<void()> m_quit;
};
