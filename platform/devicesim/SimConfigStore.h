#pragma once

#include "SimConfigPreset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

// The configuration items of one device, readable and writable by item and channel. An item
// nobody wrote reads as its default (a generated record or a preset), else as zeros. Items that
// hold one slot per channel are kept as one block: a channel reads and writes its slot, channel
// -1 the slots of the first read (and -2 those of the second), so a channel's change shows in
// the whole item. Every access is logged for the control socket.
class SimConfigStore
{
public:
    void SetDefault(const QString& item, int channel, const QByteArray& bytes);
    void ApplyPreset(const SimConfigPreset& preset);

    // `length` bytes of the item: its bytes cut or zero-padded. `whole` gets the item's own size.
    QByteArray Read(const QString& item, int channel, int length, int* whole);
    // The same without a log entry, for what the device itself reports.
    QByteArray Current(const QString& item, int channel, int length, int* whole) const;
    void Write(const QString& item, int channel, const QByteArray& bytes);
    // Logs a write the device refused: "refused:<item>:<channel>:<length>".
    void NoteRefused(const QString& item, int channel, int length);
    void Save(int flag);

    // "get:<item>:<channel>:<length>", "set:<item>:<channel>:<length>", "save:<flag>" and the
    // refused writes.
    QStringList Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }

private:
    struct SlotLayout
    {
        int slot_bytes = 0;
        int per_read = 0; // slots of channel -1 (and again of -2)
    };
    static const SlotLayout* FindSlots(const QString& item);
    QByteArray Stored(const QString& item, int channel) const;

    QHash<QPair<QString, int>, QByteArray> m_items;
    QStringList m_log;
};
