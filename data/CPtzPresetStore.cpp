/*
 * Keeps each channel's presets as a list and its tours as point lists by tour number, both looked
 * up by the channel key. The block setters cut a device's record block down to single presets or
 * points and pass them to the methods that add one; the getters copy entries back out into the
 * caller's block or list. Public methods take the mutex of the map they touch, so one that calls
 * another must not hold that mutex itself. Adding creates a missing key, while deleting and
 * updating leave an unknown key absent.
 */
#include "CPtzPresetStore.h"

#include <QMutexLocker>

#include <algorithm>
#include <iterator>

namespace {

// The preset number alone is a preset's identity here; records that differ in speed or stay time
// still match.
bool SamePresetNo(const PRESETINFO& a, const PRESETINFO& b)
{
    return a.byPresetNo == b.byPresetNo;
}

// The place of the preset with the record's number in a channel's list, -1 when none.
qsizetype StoredIndex(const QList<PRESETINFO>& presets, const PRESETINFO& preset)
{
    const auto stored = std::find_if(presets.cbegin(), presets.cend(),
                                     [&preset](const PRESETINFO& p) { return SamePresetNo(p, preset); });
    return stored == presets.cend() ? -1 : stored - presets.cbegin();
}

} // namespace

// Runs without the lock while it adds, because AddPreset takes the same non-recursive mutex and
// would deadlock.
void CPtzPresetStore::SetPresetList(const QString& key, const PRESETLISTINFO& list)
{
    // Bounds the device's count to the array: 300 becomes 256, and -1 becomes 0, which then
    // empties the list below.
    const int count = std::clamp(list.nCount, 0, static_cast<int>(std::size(list.presets)));
    for (int i = 0; i < count; ++i)
        AddPreset(key, list.presets[i]);
    if (count == 0) {
        QMutexLocker locker(&m_presetMutex);
        // The index operator also creates a missing key, so HasPresets is true afterwards.
        m_presets[key].clear();
    }
}

void CPtzPresetStore::AddPreset(const QString& key, const PRESETINFO& preset)
{
    QMutexLocker locker(&m_presetMutex);
    QList<PRESETINFO>& presets = m_presets[key];
    const auto stored = std::find_if(presets.begin(), presets.end(),
                                     [&preset](const PRESETINFO& p) { return SamePresetNo(p, preset); });
    // Overwriting in place keeps the preset's position, which is the order GetPresetList hands
    // out.
    if (stored != presets.end())
        *stored = preset;
    else
        presets.append(preset);
}

void CPtzPresetStore::DeletePreset(const QString& key, const PRESETINFO& preset)
{
    QMutexLocker locker(&m_presetMutex);
    const auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    // Removing the last preset leaves the key with an empty list, so HasPresets stays true.
    if (const qsizetype stored = StoredIndex(*it, preset); stored >= 0)
        it->removeAt(stored);
}

void CPtzPresetStore::UpdatePreset(const QString& key, const PRESETINFO& preset)
{
    QMutexLocker locker(&m_presetMutex);
    const auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    if (const qsizetype stored = StoredIndex(*it, preset); stored >= 0) {
        (*it)[stored].bySpeed = preset.bySpeed;
        (*it)[stored].byStayTime = preset.byStayTime;
    }
}

bool CPtzPresetStore::FindPreset(const QString& key, int presetNo, PRESETINFO* preset) const
{
    QMutexLocker locker(&m_presetMutex);
    const auto it = m_presets.constFind(key);
    if (it == m_presets.constEnd())
        return false;
    const auto stored =
        std::find_if(it->cbegin(), it->cend(), [presetNo](const PRESETINFO& p) { return p.byPresetNo == presetNo; });
    if (stored == it->cend())
        return false;
    *preset = *stored;
    return true;
}

bool CPtzPresetStore::GetPresetList(const QString& key, PRESETLISTINFO* list) const
{
    QMutexLocker locker(&m_presetMutex);
    const auto it = m_presets.constFind(key);
    if (it == m_presets.constEnd())
        return false;
    // A longer list is cut to the block's capacity; array places past the count keep what the
    // caller had in them.
    const int count = std::min(static_cast<int>(it->size()), static_cast<int>(std::size(list->presets)));
    std::copy_n(it->cbegin(), count, list->presets);
    list->nCount = count;
    return true;
}

bool CPtzPresetStore::HasPresets(const QString& key) const
{
    QMutexLocker locker(&m_presetMutex);
    return m_presets.contains(key);
}

void CPtzPresetStore::SetTourList(const QString& key, const TOURLISTINFO& list)
{
    // Tour points are only ever appended, so without this a second read of the same tours would
    // double them.
    ClearTours(key);
    const int tourCount = std::clamp(list.nCount, 0, static_cast<int>(std::size(list.tours)));
    for (int i = 0; i < tourCount; ++i) {
        const TOURINFO& tour = list.tours[i];
        // The byte can hold more than the array has places: a count of 200 reads 64 points.
        const int pointCount = std::min(static_cast<int>(tour.byPointCount), static_cast<int>(std::size(tour.points)));
        for (int j = 0; j < pointCount; ++j) {
            TOURPOINTINFO point;
            point.nTourNo = tour.byTourNo;
            point.point = tour.points[j];
            AddTourPoint(key, point);
        }
    }
    // ClearTours removed the key, so it is put back with an empty map.
    if (tourCount == 0) {
        QMutexLocker locker(&m_tourMutex);
        m_tours.insert(key, TourMap());
    }
}

void CPtzPresetStore::AddTourPoint(const QString& key, const TOURPOINTINFO& point)
{
    QMutexLocker locker(&m_tourMutex);
    // Creates the channel and the tour when missing. Duplicates are kept, so a tour can visit the
    // same preset more than once.
    m_tours[key][point.nTourNo].append(point.point);
}

void CPtzPresetStore::DeleteTourPoint(const QString& key, const TOURPOINTINFO& point, int index)
{
    QMutexLocker locker(&m_tourMutex);
    const auto channel = m_tours.find(key);
    if (channel == m_tours.end())
        return;
    const auto tour = channel->find(point.nTourNo);
    if (tour == channel->end())
        return;
    QList<PRESETINFO>& points = tour.value();
    if (index == -1) {
        const auto first = std::find_if(points.begin(), points.end(),
                                        [&point](const PRESETINFO& p) { return SamePresetNo(p, point.point); });
        if (first != points.end())
            points.erase(first);
    } else if (index >= 0 && index < points.size()) {
        points.removeAt(index);
    }
}

void CPtzPresetStore::DeleteTour(const QString& key, int tourNo)
{
    QMutexLocker locker(&m_tourMutex);
    const auto channel = m_tours.find(key);
    if (channel != m_tours.end())
        channel->remove(tourNo);
}

void CPtzPresetStore::RemovePresetFromTours(const QString& key, const PRESETINFO& preset)
{
    QMutexLocker locker(&m_tourMutex);
    const auto channel = m_tours.find(key);
    if (channel == m_tours.end())
        return;
    // Takes out every occurrence in each tour of the channel; a tour left without points remains
    // in the map.
    for (QList<PRESETINFO>& points : *channel)
        points.removeIf([&preset](const PRESETINFO& p) { return SamePresetNo(p, preset); });
}

int CPtzPresetStore::GetTourPointList(const QString& key, int tourNo, QList<PRESETINFO>& points) const
{
    QMutexLocker locker(&m_tourMutex);
    const auto channel = m_tours.constFind(key);
    if (channel == m_tours.constEnd())
        return 0;
    const auto tour = channel->constFind(tourNo);
    if (tour == channel->constEnd())
        return 0;
    // Points already in the caller's list stay in front, and the returned count covers only those
    // added here.
    points.append(tour.value());
    return static_cast<int>(tour->size());
}

bool CPtzPresetStore::GetTour(const QString& key, int tourNo, TOURINFO* tour) const
{
    QMutexLocker locker(&m_tourMutex);
    const auto channel = m_tours.constFind(key);
    if (channel == m_tours.constEnd())
        return false;
    const auto points = channel->constFind(tourNo);
    if (points == channel->constEnd())
        return false;
    for (const PRESETINFO& point : points.value()) {
        // The block's own count is the write position: starting at 60, a tour of 10 points adds 4
        // and stops at 64, still returning true.
        if (tour->byPointCount >= std::size(tour->points))
            break;
        tour->points[tour->byPointCount++] = point;
    }
    return true;
}

bool CPtzPresetStore::HasTours(const QString& key) const
{
    QMutexLocker locker(&m_tourMutex);
    return m_tours.contains(key);
}

void CPtzPresetStore::ClearTours(const QString& key)
{
    QMutexLocker locker(&m_tourMutex);
    m_tours.remove(key);
}

void CPtzPresetStore::FreeAllPresets()
{
    QMutexLocker locker(&m_presetMutex);
    m_presets.clear();
}

void CPtzPresetStore::FreeAllTours()
{
    QMutexLocker locker(&m_tourMutex);
    m_tours.clear();
}
