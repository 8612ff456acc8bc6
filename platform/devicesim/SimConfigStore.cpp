/*
 * Holds a device's configuration items as raw bytes in one hash keyed by item and channel, and
 * keeps a text log of the accesses. Items listed in FindSlots live in a single block under channel
 * -1, and reads and writes for one channel are mapped to a slice of it. Other items are stored
 * under the channel they were written to. Read is Current plus a log entry, while ApplyPreset goes
 * through Write so that presets follow the same slot rules as client writes.
 */
#include "SimConfigStore.h"

#include <QMap>
#include <cstring>

namespace {

constexpr int kChannels = 64;
constexpr int kAllChannels = -1;
constexpr int kSecondHalf = -2;
// The log is for inspection by tests; a long-running simulator must not grow without end.
constexpr int kMaxLog = 1000;

} // namespace

// Returns null for an item without slots. The pointer leads into a constant static map, so it
// stays valid after the call.
const SimConfigStore::SlotLayout* SimConfigStore::FindSlots(const QString& item)
{
    // Items a device keeps per channel: bytes of one channel, channels in one read of all.
    static const QMap<QString, SlotLayout> layouts = {
        {QStringLiteral("19"), {396, 64}},  {QStringLiteral("21"), {60, 64}},    {QStringLiteral("83"), {60, 64}},
        {QStringLiteral("23"), {1552, 64}}, {QStringLiteral("106"), {2952, 32}}, {QStringLiteral("79"), {2296, 32}},
    };
    const auto it = layouts.find(item);
    return it == layouts.end() ? nullptr : &it.value();
}

// Stores the bytes as they are, without slot mapping or logging. For an item with slots, Current
// looks at the entry of channel -1 alone, so a default for it belongs there.
void SimConfigStore::SetDefault(const QString& item, int channel, const QByteArray& bytes)
{
    m_items.insert(qMakePair(item, channel), bytes);
}

void SimConfigStore::ApplyPreset(const SimConfigPreset& preset)
{
    QByteArray bytes(preset.size, static_cast<char>(preset.fill));
    for (auto it = preset.ints.begin(); it != preset.ints.end(); ++it) {
        const int32_t value = it.value();
        std::memcpy(bytes.data() + it.key(), &value, sizeof(value));
    }
    // Texts go in after the ints, so where the two overlap the text wins.
    for (auto it = preset.texts.begin(); it != preset.texts.end(); ++it) {
        const QByteArray text = it.value().toUtf8();
        std::memcpy(bytes.data() + it.key(), text.constData(), static_cast<size_t>(text.size()));
    }
    Write(preset.item, preset.channel, bytes);
    // Write has just logged the preset as if a client had sent it. Clearing removes that entry
    // along with whatever was logged before, so presets belong before the first client access.
    m_log.clear();
}

QByteArray SimConfigStore::Stored(const QString& item, int channel) const
{
    return m_items.value(qMakePair(item, channel));
}

QByteArray SimConfigStore::Read(const QString& item, int channel, int length, int* whole)
{
    if (m_log.size() < kMaxLog)
        m_log.append(QStringLiteral("get:%1:%2:%3").arg(item).arg(channel).arg(length));
    return Current(item, channel, length, whole);
}

QByteArray SimConfigStore::Current(const QString& item, int channel, int length, int* whole) const
{
    QByteArray bytes;
    if (const SlotLayout* layout = FindSlots(item)) {
        // The block is brought to 64 slots whatever length was stored, so the slices below can be
        // cut from it even when nothing has been written yet.
        const QByteArray block = Stored(item, kAllChannels).leftJustified(layout->slot_bytes * kChannels, '\0', true);
        // Item "19" has 396-byte slots, so channel 2 gets bytes 792 to 1187. Item "106" returns 32
        // slots per read, so channel -2 starts at slot 32, byte 94464.
        if (channel >= 0 && channel < kChannels)
            bytes = block.mid(channel * layout->slot_bytes, layout->slot_bytes);
        else if (channel == kAllChannels || channel == kSecondHalf)
            bytes = block.mid((channel == kAllChannels ? 0 : layout->per_read) * layout->slot_bytes,
                              layout->per_read * layout->slot_bytes);
    } else {
        // An item kept once for the device answers every channel.
        bytes = Stored(item, channel);
        // A channel with a value of its own keeps it; the others fall back to the device-wide
        // entry.
        if (bytes.isEmpty() && channel != kAllChannels)
            bytes = Stored(item, kAllChannels);
    }
    *whole = bytes.isEmpty() ? length : static_cast<int>(bytes.size());
    return bytes.leftJustified(length, '\0', true);
}

void SimConfigStore::Write(const QString& item, int channel, const QByteArray& bytes)
{
    if (m_log.size() < kMaxLog)
        m_log.append(QStringLiteral("set:%1:%2:%3").arg(item).arg(channel).arg(bytes.size()));
    if (bytes.isEmpty())
        return; // a write of nothing changes nothing
    const SlotLayout* layout = FindSlots(item);
    if (!layout) {
        m_items.insert(qMakePair(item, channel), bytes);
        return;
    }
    QByteArray block = Stored(item, kAllChannels).leftJustified(layout->slot_bytes * kChannels, '\0', true);
    int first = -1;
    int count = 0;
    if (channel >= 0 && channel < kChannels) {
        first = channel;
        count = 1;
    } else if (channel == kAllChannels || channel == kSecondHalf) {
        first = channel == kAllChannels ? 0 : layout->per_read;
        count = layout->per_read;
    }
    // Other channels, such as 64 or -3, are logged but change nothing.
    if (first < 0)
        return;
    // Surplus bytes are cut and a short write leaves the rest of the slot alone: 20 bytes for
    // channel 3 of item "21" replace bytes 180 to 199 and keep 200 to 239.
    const int span = qMin(static_cast<int>(bytes.size()), count * layout->slot_bytes);
    std::memcpy(block.data() + first * layout->slot_bytes, bytes.constData(), static_cast<size_t>(span));
    m_items.insert(qMakePair(item, kAllChannels), block);
}

void SimConfigStore::NoteRefused(const QString& item, int channel, int length)
{
    if (m_log.size() < kMaxLog)
        m_log.append(QStringLiteral("refused:%1:%2:%3").arg(item).arg(channel).arg(length));
}

void SimConfigStore::Save(int flag)
{
    if (m_log.size() < kMaxLog)
        m_log.append(QStringLiteral("save:%1").arg(flag));
}
