/*
 * Guards a map of link records with one mutex and hands out copies only. The lock does not span a
 * Get and the following Put, so the later Put wins.
 */
#include "P2PLinkTable.h"

P2PLinkRecord P2PLinkTable::Get(const QByteArray& device_id) const
{
    QMutexLocker lock(&m_mutex);
    return m_records.value(device_id);
}

void P2PLinkTable::Put(const QByteArray& device_id, const P2PLinkRecord& record)
{
    QMutexLocker lock(&m_mutex);
    m_records.insert(device_id, record);
}

bool P2PLinkTable::FindByLogin(int login, QByteArray* device_id, P2PLinkRecord* record) const
{
    QMutexLocker lock(&m_mutex);
    // Walks in identifier order; without a match both outputs stay untouched.
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (it->nLoginHandle == login) {
            *device_id = it.key();
            *record = it.value();
            return true;
        }
    }
    return false;
}
