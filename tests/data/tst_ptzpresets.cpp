// PTZ presets and tours cached per channel.
#include "CPtzPresetStore.h"
#include "FixedText.h"

#include <QtTest>

// Exercises the CPtzPresetStore cache through its public calls, with a fresh local store in each
// test so that no state passes between them. Small builders turn short lists into the zeroed,
// fixed-size blocks the store takes. Two readers turn its answers back into string or number lists
// that QCOMPARE can check and print. Qt Test pairs a slot ending in _data with the slot of the
// same name and runs that one once per row. Presets merge into what is stored, while a tour list
// replaces it.
class tst_PtzPresets : public QObject
{
    Q_OBJECT
private slots:
    void presetListMerges_data();
    void presetListMerges();
    void emptyPresetListMarksChannelRead();
    void deleteAndFindPreset();
    void tourListReplacesTours();
    void emptyTourListMarksChannelRead();
    void deleteTourPoint_data();
    void deleteTourPoint();
    void removePresetFromEveryTour();
    void absentTourGivesNoPoints();
    void updateTakesSpeedAndDwellOnly();
    void tourBlockIsAppendedTo_data();
    void tourBlockIsAppendedTo();
};

namespace {

// The channel the tests fill; "8:0" is used below as a channel with nothing stored.
const QString kKey = QStringLiteral("7:0");

// Fields not named here stay zero, which the update test relies on when it expects byPointNo to
// still be 0. The number and stay time are cut to one byte, so pass 0 to 255.
PRESETINFO Preset(int number, const char* name = "", int stay = 0)
{
    PRESETINFO preset = {};
    preset.byPresetNo = static_cast<unsigned char>(number);
    preset.byStayTime = static_cast<unsigned char>(stay);
    CopyFixedText(preset.szName, name);
    return preset;
}

PRESETLISTINFO PresetList(const QList<PRESETINFO>& presets)
{
    PRESETLISTINFO list = {};
    // nCount tells how many array entries count. The copy has no bound of its own, so the list
    // must fit the presets array.
    list.nCount = static_cast<int>(presets.size());
    std::copy(presets.cbegin(), presets.cend(), list.presets);
    return list;
}

// Stored presets as "number:name".
QStringList StoredPresets(const CPtzPresetStore& store)
{
    PRESETLISTINFO list = {};
    QStringList presets;
    // A channel never stored gives "absent", while one stored with an empty list gives an empty
    // result, so the two cases compare differently.
    if (!store.GetPresetList(kKey, &list))
        return {"absent"};
    for (int i = 0; i < list.nCount; ++i)
        presets << QStringLiteral("%1:%2")
                       .arg(list.presets[i].byPresetNo)
                       .arg(QString::fromUtf8(FixedText(list.presets[i].szName)));
    return presets;
}

TOURLISTINFO TourList(const QList<QPair<int, QList<int>>>& tours)
{
    TOURLISTINFO list = {};
    list.nCount = static_cast<int>(tours.size());
    for (int i = 0; i < tours.size(); ++i) {
        list.tours[i].byTourNo = static_cast<unsigned char>(tours[i].first);
        list.tours[i].byPointCount = static_cast<unsigned char>(tours[i].second.size());
        // The dwell time encodes the position: 10 for the first point, 11 for the second. This
        // lets a test check that a point kept its own data and place.
        for (int j = 0; j < tours[i].second.size(); ++j)
            list.tours[i].points[j] = Preset(tours[i].second[j], "", 10 + j);
    }
    return list;
}

QList<int> TourPresets(const CPtzPresetStore& store, int tourNo)
{
    QList<PRESETINFO> points;
    // The returned count is dropped, so a missing tour and a tour without points both read as an
    // empty list.
    store.GetTourPointList(kKey, tourNo, points);
    QList<int> numbers;
    for (const PRESETINFO& point : points)
        numbers << point.byPresetNo;
    return numbers;
}

TOURPOINTINFO TourPoint(int tourNo, int presetNo)
{
    TOURPOINTINFO point;
    point.nTourNo = static_cast<unsigned short>(tourNo);
    point.point = Preset(presetNo);
    return point;
}

} // namespace

void tst_PtzPresets::presetListMerges_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("block");
    QTest::addColumn<QStringList>("after");
    // Preset 1 is in both lists and is replaced in place, 3 is missing from the block and stays,
    // and 2 is new and goes to the end.
    QTest::newRow("replace, keep, append")
        << QList<int>{1, 3} << QList<int>{1, 2} << QStringList{"1:new", "3:old", "2:new"};
    // A number repeated inside one block must end up as a single entry.
    QTest::newRow("into an absent channel") << QList<int>{} << QList<int>{4, 4} << QStringList{"4:new"};
}

void tst_PtzPresets::presetListMerges()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, block);
    QFETCH(QStringList, after);
    CPtzPresetStore store;
    // With an empty "before" nothing is added, so the channel really is absent when the block
    // arrives.
    for (int number : before)
        store.AddPreset(kKey, Preset(number, "old"));
    QList<PRESETINFO> presets;
    for (int number : block)
        presets << Preset(number, "new");

    store.SetPresetList(kKey, PresetList(presets));

    QCOMPARE(StoredPresets(store), after);
}

void tst_PtzPresets::emptyPresetListMarksChannelRead()
{
    CPtzPresetStore store;
    QVERIFY(!store.HasPresets(kKey));
    QCOMPARE(StoredPresets(store), QStringList{"absent"});
    // An empty list still has to create the channel's entry, so that "read, has none" differs from
    // "not read yet".
    store.SetPresetList(kKey, PresetList({}));
    QVERIFY(store.HasPresets(kKey));
    QCOMPARE(StoredPresets(store), QStringList());
}

void tst_PtzPresets::deleteAndFindPreset()
{
    CPtzPresetStore store;
    store.SetPresetList(kKey, PresetList({Preset(1, "door"), Preset(2, "gate")}));
    PRESETINFO found = {};
    QVERIFY(store.FindPreset(kKey, 2, &found));
    QCOMPARE(FixedText(found.szName), QByteArray("gate"));

    // This preset carries no name although the stored one is "gate", so the match has to be by
    // number alone.
    store.DeletePreset(kKey, Preset(2));

    QVERIFY(!store.FindPreset(kKey, 2, &found));
    QCOMPARE(StoredPresets(store), QStringList{"1:door"});
    store.FreeAllPresets();
    QVERIFY(!store.HasPresets(kKey));
}

void tst_PtzPresets::tourListReplacesTours()
{
    CPtzPresetStore store;
    // Tour 9 is not in the list that follows and must be gone afterwards; a merge, as done for
    // presets, would keep it.
    store.AddTourPoint(kKey, TourPoint(9, 1));
    store.SetTourList(kKey, TourList({{1, {5, 6}}, {2, {}}, {3, {5}}}));

    QCOMPARE(TourPresets(store, 9), QList<int>());
    QCOMPARE(TourPresets(store, 1), QList<int>({5, 6}));
    QCOMPARE(TourPresets(store, 3), QList<int>({5}));
    QVERIFY2(TourPresets(store, 2).isEmpty(), "a tour without points creates no tour");
    QList<PRESETINFO> points;
    store.GetTourPointList(kKey, 1, points);
    // 10 plus position 1, the dwell time that TourList gave the second point.
    QCOMPARE(points.at(1).byStayTime, 11);
}

void tst_PtzPresets::emptyTourListMarksChannelRead()
{
    CPtzPresetStore store;
    QVERIFY(!store.HasTours(kKey));
    store.SetTourList(kKey, TourList({}));
    QVERIFY(store.HasTours(kKey));
    // Clearing takes away the mark as well as the tours, unlike DeleteTour, after which the
    // channel still counts as read.
    store.ClearTours(kKey);
    QVERIFY(!store.HasTours(kKey));
}

void tst_PtzPresets::deleteTourPoint_data()
{
    QTest::addColumn<int>("tourNo");
    QTest::addColumn<int>("presetNo");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("left");
    // Index -1 means a search by preset number, which removes just the first match: 5, 6, 5
    // becomes 6, 5.
    QTest::newRow("first of a repeated preset") << 1 << 5 << -1 << QList<int>{6, 5};
    // No point has preset 0, so the removal can come from the position alone; index 2 is the last
    // of the three points.
    QTest::newRow("by position") << 1 << 0 << 2 << QList<int>{5, 6};
    // Index 3 equals the point count, one past the last valid position, and must remove nothing.
    QTest::newRow("position past the end") << 1 << 0 << 3 << QList<int>{5, 6, 5};
    QTest::newRow("other tour") << 2 << 5 << -1 << QList<int>{5, 6, 5};
}

void tst_PtzPresets::deleteTourPoint()
{
    QFETCH(int, tourNo);
    QFETCH(int, presetNo);
    QFETCH(int, index);
    QFETCH(QList<int>, left);
    CPtzPresetStore store;
    store.SetTourList(kKey, TourList({{1, {5, 6, 5}}}));
    store.DeleteTourPoint(kKey, TourPoint(tourNo, presetNo), index);
    QCOMPARE(TourPresets(store, 1), left);
}

void tst_PtzPresets::removePresetFromEveryTour()
{
    CPtzPresetStore store;
    store.SetTourList(kKey, TourList({{1, {5, 6, 5}}, {2, {5}}}));
    // Here all matches go, not just the first: tour 1 keeps 6 and tour 2 is left without points.
    store.RemovePresetFromTours(kKey, Preset(5));
    QCOMPARE(TourPresets(store, 1), QList<int>({6}));
    QCOMPARE(TourPresets(store, 2), QList<int>());
    store.DeleteTour(kKey, 1);
    QCOMPARE(TourPresets(store, 1), QList<int>());
    // Tour 2 was emptied and tour 1 deleted, yet the channel must still count as read.
    QVERIFY(store.HasTours(kKey));
}

void tst_PtzPresets::absentTourGivesNoPoints()
{
    CPtzPresetStore store;
    QList<PRESETINFO> points;
    QCOMPARE(store.GetTourPointList(kKey, 1, points), 0);
    QVERIFY(points.isEmpty());
    store.AddTourPoint(kKey, TourPoint(1, 3));
    QCOMPARE(store.GetTourPointList(kKey, 1, points), 1);
    QCOMPARE(store.GetTourPointList(kKey, 4, points), 0);
    // Asking for the missing tour 4 returned 0 but left the caller's list as it was, with the
    // point from the call before.
    QCOMPARE(points.size(), 1);
}

void tst_PtzPresets::updateTakesSpeedAndDwellOnly()
{
    CPtzPresetStore store;
    store.SetPresetList(kKey, PresetList({Preset(1, "door", 5), Preset(2, "yard", 6)}));
    PRESETINFO change = Preset(2, "other", 30);
    change.bySpeed = 7;
    change.byPointNo = 9;
    store.UpdatePreset(kKey, change);
    // Number 3 is not stored, and an update must not add it; the final list still has two presets.
    store.UpdatePreset(kKey, Preset(3, "absent", 40));
    store.UpdatePreset(QStringLiteral("8:0"), change);

    PRESETINFO stored = {};
    QVERIFY(store.FindPreset(kKey, 2, &stored));
    QCOMPARE(int(stored.bySpeed), 7);
    QCOMPARE(int(stored.byStayTime), 30);
    // The change carried 9 here and the name "other"; neither may reach the stored preset.
    QCOMPARE(int(stored.byPointNo), 0);
    QCOMPARE(FixedText(stored.szName), QByteArray("yard"));
    QVERIFY(store.FindPreset(kKey, 1, &stored));
    QCOMPARE(int(stored.byStayTime), 5);
    QCOMPARE(StoredPresets(store), QStringList({"1:door", "2:yard"}));
}

void tst_PtzPresets::tourBlockIsAppendedTo_data()
{
    QTest::addColumn<int>("pointsBefore");
    QTest::addColumn<int>("tourPoints");
    QTest::addColumn<int>("countAfter");
    QTest::newRow("empty block") << 0 << 3 << 3;
    QTest::newRow("after two points") << 2 << 3 << 5;
    QTest::newRow("full block takes nothing") << 64 << 3 << 64;
    // The block holds 64 points: with 62 used, presets 20 and 21 fit and 22 is dropped.
    QTest::newRow("the rest is left out") << 62 << 3 << 64;
}

void tst_PtzPresets::tourBlockIsAppendedTo()
{
    QFETCH(int, pointsBefore);
    QFETCH(int, tourPoints);
    QFETCH(int, countAfter);
    CPtzPresetStore store;
    QList<int> presets;
    for (int i = 0; i < tourPoints; ++i)
        presets << 20 + i;
    store.SetTourList(kKey, TourList({{4, presets}}));
    TOURINFO tour = {};
    tour.byPointCount = static_cast<unsigned char>(pointsBefore);
    // Preset 1 marks the points already there, apart from the tour's own numbers, which start at
    // 20.
    for (int i = 0; i < pointsBefore; ++i)
        tour.points[i] = Preset(1);

    // Success means the tour was found, not that points were added: the row with a full block
    // expects true as well.
    QVERIFY(store.GetTour(kKey, 4, &tour));
    QCOMPARE(int(tour.byPointCount), countAfter);
    // The first appended point sits at index pointsBefore and must be preset 20, so order and
    // offset are both checked.
    for (int i = pointsBefore; i < countAfter; ++i)
        QCOMPARE(int(tour.points[i].byPresetNo), 20 + i - pointsBefore);
    if (pointsBefore > 0)
        QCOMPARE(int(tour.points[pointsBefore - 1].byPresetNo), 1);

    TOURINFO untouched = {};
    // A missing tour or channel must return false and leave the caller's block unchanged.
    QVERIFY(!store.GetTour(kKey, 5, &untouched));
    QVERIFY(!store.GetTour(QStringLiteral("8:0"), 4, &untouched));
    QCOMPARE(int(untouched.byPointCount), 0);
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_PtzPresets)
#include "tst_ptzpresets.moc"
