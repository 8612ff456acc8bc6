/*
 * Files LAN search replies in one list per factory id and finds them again by IP text.
 * AddSearchResults decides by factory whether a reply is appended, replaces an entry or is
 * dropped. Readers then walk one group, with a position kept per thread, or look an address up
 * across the groups. The public methods take the search mutex themselves; FindByIp takes none, so
 * it may run only while its caller holds that mutex.
 */
#include "CLanSearchStore.h"

#include "FixedText.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// Factory 1 drops a reply whose device any factory listed; factory 3 one that factory 11 listed.
constexpr int kFacFirstComeAnywhere = 1;
constexpr int kFacDeferringTo11 = 3;
constexpr int kFac11 = 11;
// Group 0 keeps the first reply for an address; every other group the latest.
constexpr int kFacKeepingFirst = 0;

QByteArray IpOf(const SEARCHDEVINFO& result)
{
    return FixedText(result.szIp);
}

bool GroupHasIp(const QList<SEARCHDEVINFO>& group, const QByteArray& ip)
{
    return std::any_of(group.cbegin(), group.cend(), [&ip](const SEARCHDEVINFO& r) { return IpOf(r) == ip; });
}

QByteArray DottedAddress(const unsigned char (&address)[4])
{
    return QByteArray::number(address[0]) + '.' + QByteArray::number(address[1]) + '.' +
           QByteArray::number(address[2]) + '.' + QByteArray::number(address[3]);
}

// The four numbers of a dotted address split at its first three dots; a part that is not a
// number gives 0.
void ParseDottedAddress(const QByteArray& text, unsigned char (&address)[4])
{
    int start = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth part takes the whole rest of the text, so "1.2.3.4.5" leaves "4.5", which is
        // not a number and gives 0.
        const int dot = i < 3 ? text.indexOf('.', start) : -1;
        const QByteArray part = dot < 0 ? text.mid(start) : text.mid(start, dot - start);
        bool ok = false;
        const int value = part.toInt(&ok);
        address[i] = static_cast<unsigned char>(ok ? value : 0);
        // Once the dots run out, start sits at the end of the text and the remaining parts are
        // empty: "10.1" becomes 10, 1, 0, 0.
        start = dot < 0 ? text.size() : dot + 1;
    }
}

} // namespace

void CLanSearchStore::ClearSearchResults()
{
    QMutexLocker locker(&m_searchMutex);
    m_results.clear();
}

void CLanSearchStore::AddSearchResults(SEARCHDEVINFO result)
{
    QMutexLocker locker(&m_searchMutex);
    const int fac = result.nDevFac;
    const QByteArray ip = IpOf(result);
    // The search covers every group, but only at this moment: another factory may still list the
    // same address later, and both entries then stay.
    if (fac == kFacFirstComeAnywhere) {
        if (!FindByIp(ip))
            m_results[fac].append(result);
        return;
    }
    // This works in one direction only. A factory 3 entry that arrived before factory 11's reply
    // is not removed by it.
    if (fac == kFacDeferringTo11 && m_results.contains(kFac11) && GroupHasIp(m_results.value(kFac11), ip))
        return;
    // From here the duplicate check is limited to the reply's own group. A replacement is made in
    // place, so the entry keeps its position and a walk in progress neither skips nor repeats it.
    QList<SEARCHDEVINFO>& group = m_results[fac];
    const auto same = std::find_if(group.begin(), group.end(), [&ip](const SEARCHDEVINFO& r) { return IpOf(r) == ip; });
    if (same == group.end())
        group.append(result);
    else if (fac != kFacKeepingFirst)
        *same = result;
}

int CLanSearchStore::GetFirstSearchResult(SEARCHDEVINFO* result, int fac)
{
    QMutexLocker locker(&m_searchMutex);
    const auto group = m_results.constFind(fac);
    // Clearing the cursor makes a following GetNextSearchResult return -1 instead of continuing an
    // earlier walk.
    if (group == m_results.constEnd() || group->isEmpty()) {
        m_cursor.Clear();
        return -1;
    }
    m_cursor.Set({fac, 0});
    *result = group->first();
    return 0;
}

int CLanSearchStore::GetNextSearchResult(SEARCHDEVINFO* result, int fac)
{
    QMutexLocker locker(&m_searchMutex);
    std::pair<int, int> position;
    const auto group = m_results.constFind(fac);
    // A walk continues only for the factory it was started with. The cursor holds an index, not an
    // iterator, so the group may grow or be cleared between two calls.
    if (!m_cursor.Get(position) || position.first != fac || group == m_results.constEnd())
        return -1;
    const int next = position.second + 1;
    // The cursor stays on the last entry at the end, so a reply appended afterwards is still
    // delivered by the next call.
    if (next >= group->size())
        return -1;
    m_cursor.Set({fac, next});
    *result = group->at(next);
    return 0;
}

SEARCHDEVINFO* CLanSearchStore::FindByIp(const QByteArray& ip, int* fac)
{
    // QMap iterates by ascending key, so with the same address in groups 3 and 11 the entry of
    // group 3 is returned. The pointer leads into the stored list and must not be used after the
    // mutex is released.
    for (auto group = m_results.begin(); group != m_results.end(); ++group) {
        for (SEARCHDEVINFO& result : group.value()) {
            if (IpOf(result) == ip) {
                if (fac)
                    *fac = group.key();
                return &result;
            }
        }
    }
    return nullptr;
}

const SEARCHDEVINFO* CLanSearchStore::FindByIp(const QByteArray& ip, int* fac) const
{
    return const_cast<CLanSearchStore*>(this)->FindByIp(ip, fac);
}

int CLanSearchStore::FillDeviceFromSearch(DEVICEINFO* device) const
{
    QMutexLocker locker(&m_searchMutex);
    int fac = 0;
    const SEARCHDEVINFO* result = FindByIp(FixedText(device->Adress), &fac);
    if (!result)
        return -1;
    CopyFixedText(device->Adress, IpOf(*result));
    CopyFixedText(device->DevName, FixedText(result->szDevName));
    CopyFixedText(device->MAC, FixedText(result->szMac));
    CopyFixedText(device->UserName, FixedText(result->szUserName));
    CopyFixedText(device->PassWord, FixedText(result->szPassWord));
    device->Port = result->nPort;
    // The factory comes from the key of the group that matched; without a match the function has
    // already returned and the device record is unchanged.
    device->DevFac = fac;
    device->DevType = result->nDevType;
    return 0;
}

int CLanSearchStore::GetSearchResultByIp(SEARCHDEVINFO* result) const
{
    QMutexLocker locker(&m_searchMutex);
    const SEARCHDEVINFO* found = FindByIp(IpOf(*result));
    if (!found)
        return -1;
    *result = *found;
    return 0;
}

int CLanSearchStore::UpdateSearchResultIp(const char* oldIp, VG_NET_CONFIGURE config)
{
    QMutexLocker locker(&m_searchMutex);
    SEARCHDEVINFO* result = FindByIp(QByteArray(oldIp));
    if (!result)
        return -1;
    const QByteArray newIp = FixedText(config.szIp);
    CopyFixedText(result->szIp, newIp);
    result->nPort = config.nPort;
    result->netCfg.nPort = config.nPort;
    ParseDottedAddress(newIp, result->netCfg.byIpAddr);
    return 0;
}

int CLanSearchStore::UpdateSearchResultNet(const char* ip, const VG_CONFIG_NET_COMMON* config)
{
    QMutexLocker locker(&m_searchMutex);
    SEARCHDEVINFO* result = FindByIp(QByteArray(ip));
    if (!result)
        return -1;
    // The text is rebuilt from the new bytes, as later lookups compare only szIp; afterwards the
    // entry is found under its new address.
    CopyFixedText(result->szIp, DottedAddress(config->byIpAddr));
    result->netCfg = *config;
    return 0;
}
