#pragma once

#include "StoreRecords.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

// The PTZ presets and tours last read from or written to each channel's device: a cache for
// the run, keyed "<device id>:<channel>". A key present with an empty list (or tour map) means
// the device reported none; an absent key means nothing was read. Presets and tours have one
// mutex each and no operation holds both.
class CPtzPresetStore
{
public:
    // Adds or replaces each preset of the block; with a count of 0 the channel's list becomes
    // empty. Stored presets missing from the block stay.
    void SetPresetList(const QString& key, const PRESETLISTINFO& list);
    // Replaces the stored preset of the same number, or appends it.
    void AddPreset(const QString& key, const PRESETINFO& preset);
    void DeletePreset(const QString& key, const PRESETINFO& preset);
    // Takes the speed and dwell time of the record into the stored preset of the same number.
    void UpdatePreset(const QString& key, const PRESETINFO& preset);
    // Copies the preset of that number; false when the channel has none.
    bool FindPreset(const QString& key, int presetNo, PRESETINFO* preset) const;
    // The count and the presets in list order (at most 256); false when the key is absent.
    bool GetPresetList(const QString& key, PRESETLISTINFO* list) const;
    bool HasPresets(const QString& key) const;

    // Replaces the channel's tours by those of the block; a tour with no points creates none.
    void SetTourList(const QString& key, const TOURLISTINFO& list);
    void AddTourPoint(const QString& key, const TOURPOINTINFO& point);
    // Index -1 removes the first point with the given preset number; another index removes the
    // point at that position.
    void DeleteTourPoint(const QString& key, const TOURPOINTINFO& point, int index);
    void DeleteTour(const QString& key, int tourNo);
    void RemovePresetFromTours(const QString& key, const PRESETINFO& preset);
    // Copies of the tour's points in order; their count, 0 when the tour or key is absent.
    int GetTourPointList(const QString& key, int tourNo, QList<PRESETINFO>& points) const;
    // Appends the tour's points after the block's byPointCount points, counting each in; what
    // does not fit the block's 64 places is left out. False when the tour or key is absent.
    bool GetTour(const QString& key, int tourNo, TOURINFO* tour) const;
    bool HasTours(const QString& key) const;
    void ClearTours(const QString& key);

    void FreeAllPresets();
    void FreeAllTours();

private:
    using TourMap = QMap<int, QList<PRESETINFO>>;

    mutable QMutex m_presetMutex;
    QHash<QString, QList<PRESETINFO>> m_presets;
    mutable QMutex m_tourMutex;
    QHash<QString, TourMap> m_tours;
};
