/*
 * Turns one line of text into an action on a simulated device and answers with one string, "OK"
 * with optional data or "ERR" with a reason. The order of the tests matters: "quit" and "list"
 * need no device and come first, then the second word must name a device, then come the commands
 * with further arguments, and last those with a device alone. A command whose arguments do not fit
 * is not refused on the spot but falls through to the general errors further down.
 */
#include "ControlCommands.h"

#include "SimDevice.h"

#include <QHash>
#include <QStringList>

namespace {

// Alarm kinds by name, as the device reports them in its alarm messages.
const QHash<QString, int>& AlarmTypes()
{
    static const QHash<QString, int> types = {
        {QStringLiteral("input"), 1},     {QStringLiteral("motion"), 4},     {QStringLiteral("videoloss"), 5},
        {QStringLiteral("tamper"), 6},    {QStringLiteral("diskerror"), 11}, {QStringLiteral("diskfull"), 12},
        {QStringLiteral("analysis"), 25}, {QStringLiteral("face"), 29},      {QStringLiteral("human"), 30},
    };
    return types;
}

// Writes the result only when the word is "on" or "off"; for other words it returns false and
// leaves it as it was.
bool ParseSwitch(const QString& word, bool* on)
{
    if (word == QLatin1String("on") || word == QLatin1String("off")) {
        *on = word == QLatin1String("on");
        return true;
    }
    return false;
}

QString Error(const QString& reason)
{
    return QStringLiteral("ERR ") + reason;
}

} // namespace

ControlCommands::ControlCommands(const QList<SimDevice*>& devices, std::function<void()> quit)
    : m_devices(devices)
    , m_quit(std::move(quit))
{
}

SimDevice* ControlCommands::FindDevice(const QString& id) const
{
    bool ok = false;
    const int number = id.toInt(&ok);
    for (SimDevice* device : m_devices) {
        // Ids are compared as numbers, so "07" finds device 7. When two devices share an id, the
        // first in the list is used.
        if (ok && device->Config().id == number)
            return device;
    }
    return nullptr;
}

QString ControlCommands::Execute(const QString& line)
{
    // Runs of blanks and tabs count as one separator, so no argument can contain a blank.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return Error(QStringLiteral("empty command"));
    const QString& command = words[0];
    if (command == QLatin1String("quit")) {
        // The callback runs before the answer is returned, so it has to return for the caller to
        // get its "OK".
        m_quit();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("list")) {
        QStringList entries;
        // An entry is id, port and online state, so two devices may give "OK 1:8000:1 2:8001:0".
        for (const SimDevice* device : m_devices)
            entries << QStringLiteral("%1:%2:%3")
                           .arg(device->Config().id)
                           .arg(device->Port())
                           .arg(device->IsOnline() ? 1 : 0);
        return QStringLiteral("OK ") + entries.join(QLatin1Char(' '));
    }
    // A single word other than "quit" or "list" ends here as well, so a mistyped command without a
    // device is reported as "no such device".
    SimDevice* device = words.size() >= 2 ? FindDevice(words[1]) : nullptr;
    if (!device)
        return Error(QStringLiteral("no such device"));
    bool on = false;
    bool channel_ok = false;
    // Read ahead for the commands that take a channel as third word. For "item" that word is the
    // item's name, so a failed conversion is no error yet.
    const int channel = words.size() >= 3 ? words[2].toInt(&channel_ok) : -1;

    if (command == QLatin1String("alarm") && words.size() == 5 && channel_ok && ParseSwitch(words[4], &on)) {
        bool number = false;
        // A kind is given by name or by number: "alarm 1 0 motion on" and "alarm 1 0 4 on" both
        // raise type 4.
        const int type = AlarmTypes().contains(words[3]) ? AlarmTypes().value(words[3]) : words[3].toInt(&number);
        // The flag stays false for a known name, as no conversion was tried, so the name has to be
        // tested again here.
        if (!AlarmTypes().contains(words[3]) && !number)
            return Error(QStringLiteral("unknown alarm kind"));
        return device->RaiseAlarm(channel, type, on) ? QStringLiteral("OK") : Error(QStringLiteral("no such channel"));
    }
    if (command == QLatin1String("stall") && words.size() == 4 && channel_ok && ParseSwitch(words[3], &on))
        return device->SetStalled(channel, on) ? QStringLiteral("OK") : Error(QStringLiteral("no such channel"));
    if (command == QLatin1String("livesent") && words.size() == 3 && channel_ok) {
        // The range is checked here because the two counters below return plain numbers, whereas
        // the setters report a bad channel by returning false.
        if (channel < 0 || channel >= device->Config().Channels())
            return Error(QStringLiteral("no such channel"));
        return QStringLiteral("OK sent=%1 held=%2")
            .arg(device->LiveFramesSent(channel))
            .arg(device->LiveFramesHeld(channel));
    }
    if (command == QLatin1String("refusesearch") && words.size() == 4 && channel_ok && ParseSwitch(words[3], &on))
        return device->SetSearchRefused(channel, on) ? QStringLiteral("OK") : Error(QStringLiteral("no such channel"));
    if (command == QLatin1String("stalldownload") && words.size() == 4 && channel_ok) {
        bool percent_ok = false;
        // "off" becomes -1 and leaves percent_ok false, which is why the next test looks at the
        // flag only from 0 up. A word that is no number converts to 0 with the flag false and is
        // refused; "50" is passed on as 50.
        const int percent = words[3] == QLatin1String("off") ? -1 : words[3].toInt(&percent_ok);
        if (percent >= 0 && !percent_ok)
            return Error(QStringLiteral("bad arguments"));
        return device->SetDownloadLimit(channel, percent) ? QStringLiteral("OK")
                                                          : Error(QStringLiteral("bad arguments"));
    }
    if (command == QLatin1String("item") && words.size() == 4) {
        bool item_channel_ok = false;
        const int item_channel = words[3].toInt(&item_channel_ok);
        if (!item_channel_ok)
            return Error(QStringLiteral("bad arguments"));
        // Hex lets a binary item travel in a one-line text answer.
        return QStringLiteral("OK ") + QString::fromLatin1(device->ConfigItem(words[2], item_channel).toHex());
    }
    // The commands below take a device and nothing more. Lines for the commands above with a wrong
    // number of words or an unreadable argument also stop here, unless they have exactly two
    // words.
    if (words.size() != 2)
        return Error(QStringLiteral("bad arguments"));
    if (command == QLatin1String("drop")) {
        device->DropConnections();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("expire")) {
        device->ForgetLogins();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("offline")) {
        device->GoOffline();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("online")) {
        QString error;
        // The device's own reason for the failure becomes the text after "ERR".
        return device->GoOnline(&error) ? QStringLiteral("OK") : Error(error);
    }
    if (command == QLatin1String("ptz"))
        return QStringLiteral("OK ") + device->PtzLog().join(QLatin1Char(' '));
    if (command == QLatin1String("ptzclear")) {
        device->ClearPtzLog();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("configlog"))
        return QStringLiteral("OK ") + device->ConfigLog().join(QLatin1Char(' '));
    if (command == QLatin1String("configclear")) {
        device->ClearConfigLog();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("searches"))
        return QStringLiteral("OK ") + device->SearchLog().join(QLatin1Char(' '));
    if (command == QLatin1String("searchclear")) {
        device->ClearSearchLog();
        return QStringLiteral("OK");
    }
    // Seconds since the epoch do not depend on a time zone, so the answer can be compared with
    // another clock directly.
    if (command == QLatin1String("clock"))
        return QStringLiteral("OK ") + QString::number(device->DeviceTime().toSecsSinceEpoch());
    if (command == QLatin1String("upgrades"))
        return QStringLiteral("OK ") + device->UpgradeReport();
    if (command == QLatin1String("talklog")) {
        QStringList packets;
        // Each packet becomes one hex word, so the blanks of the answer separate packets.
        for (const QByteArray& packet : device->TalkLog())
            packets << QString::fromLatin1(packet.toHex());
        return QStringLiteral("OK ") + packets.join(QLatin1Char(' '));
    }
    if (command == QLatin1String("talkclear")) {
        device->ClearTalkLog();
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("sessions")) {
        return QStringLiteral("OK logins=%1 streams=%2 talks=%3 talkframes=%4")
            .arg(device->SessionCount())
            .arg(device->StreamCount())
            .arg(device->TalkCount())
            .arg(device->TalkFrames());
    }
    // Reached with exactly two words and a known device. "stall 1" is therefore reported as an
    // unknown command, while "stall 1 0" gives "bad arguments".
    return Error(QStringLiteral("unknown command"));
}
