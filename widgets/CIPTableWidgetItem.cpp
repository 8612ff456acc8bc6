#include "CIPTableWidgetItem.h"

namespace {

constexpr int kParts = 4;
constexpr int kPartDigits = 3;
constexpr int kPartMax = 255;

} // namespace

CIPTableWidgetItem::CIPTableWidgetItem(const QString& text)
    : QTableWidgetItem(text)
{
}

qint64 CIPTableWidgetItem::SortKey(const QString& text)
{
    int parts[kParts] = {0, 0, 0, 0};
    int part = 0;
    int digits = 0;
    for (const QChar character : text) {
        if (character == QLatin1Char('.')) {
            // A fifth part cannot be held: the text is no address.
            if (++part == kParts)
                return -1;
            digits = 0;
            continue;
        }
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return -1;
        // Three digits bound the part well below overflow.
        if (++digits > kPartDigits)
            return -1;
        parts[part] = parts[part] * 10 + (character.unicode() - '0');
    }
    qint64 key = 0;
    for (int value : parts) {
        if (value > kPartMax)
            return -1;
        // Each step moves the earlier parts up eight bits: "10.1" gives 10, 1, 0, 0 and the key
        // 167837696. The highest address, 4294967295, would not fit an int.
        key = key * 256 + value;
    }
    return key;
}

bool CIPTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    const qint64 own = SortKey(text());
    const qint64 others = SortKey(other.text());
    // An address against a non-address needs no case of its own, as -1 is below any address key.
    if (own == -1 && others == -1)
        return QTableWidgetItem::operator<(other);
    return own < others;
}
