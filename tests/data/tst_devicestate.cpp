// Device and channel state kept by the store while the client runs.
#include "CDeviceStateStore.h"
#include "ChannelKey.h"
#include "FixedText.h"

#include <QtTest>

#include <thread>

// Drives CDeviceStateStore through its public calls and checks what it gives back after a change,
// a purge or a walk. State of a whole device is found by its number, state of a channel by a text
// key such as "1:15", device before the colon and channel after it. A test that needs a store
// makes its own, so no state passes between tests. Two tests add a second thread: one shows that a
// walk over the recording channels keeps its position per thread, the other that
// ChangeChannelState reads, changes and stores a state as one step.
class tst_DeviceState : public QObject
{
    Q_OBJECT
private slots:
    void channelKeyBelongsToDevice_data();
    void channelKeyBelongsToDevice();
    void deviceChannelStatesReplaceOnlyThatDevice();
    void purgeForgetsDeviceStateOnly();
    void instantPlaybackKeepsWindowNumber();
    void channelName_data();
    void channelName();
    void talkAudioEntry_data();
    void talkAudioEntry();
    void recordingWalk();
    void recordingWalksArePerThread();
    void screenDivisionOnlyWhileLoggedIn();
    void ptzState();
    void channelStateChangesOfTwoThreadsAllStay();
    void channelStateChangeCanBeRefused();
};

namespace {

// Differs from a default CHANNELSTATEINFO in nStreamOpen, which is 0 there, so a state that was
// reset can be told from one left alone.
CHANNELSTATEINFO OpenState()
{
    CHANNELSTATEINFO state;
    state.nStreamOpen = 1;
    state.nStreamTypes = 1;
    return state;
}

} // namespace

void tst_DeviceState::channelKeyBelongsToDevice_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<bool>("belongs");
    QTest::newRow("1:0 of 1") << "1:0" << 1 << true;
    QTest::newRow("1:15 of 1") << "1:15" << 1 << true;
    // A test for keys that merely start with the number would take "12:0" for device 1, and a
    // search for "1:" anywhere in the key would take "21:1". Only the whole part before the colon
    // counts.
    QTest::newRow("12:0 of 1") << "12:0" << 1 << false;
    QTest::newRow("21:1 of 1") << "21:1" << 1 << false;
    QTest::newRow("12:0 of 12") << "12:0" << 12 << true;
    // Without a colon the key names no channel, so it belongs to no device even though its text
    // equals the number.
    QTest::newRow("no colon") << "1" << 1 << false;
    QTest::newRow("empty device part") << ":1" << 1 << false;
}

void tst_DeviceState::channelKeyBelongsToDevice()
{
    QFETCH(QString, key);
    QFETCH(int, deviceId);
    QFETCH(bool, belongs);
    QCOMPARE(IsKeyOfDevice(key, deviceId), belongs);
    // Ties the builder to the form that IsKeyOfDevice reads. It does not depend on the row, so it
    // is simply repeated for each.
    QCOMPARE(MakeChannelKey(12, 0), QStringLiteral("12:0"));
}

void tst_DeviceState::deviceChannelStatesReplaceOnlyThatDevice()
{
    CDeviceStateStore store;
    // Two channels of device 1, and one each of two devices whose keys resemble those of device 1
    // at the front or at the end.
    for (const char* key : {"1:0", "1:15", "12:0", "21:1"})
        store.SetChannelState(QString::fromLatin1(key), OpenState());

    // The stored states of device 1 are replaced by default ones, not removed, which is why both
    // lookups below still succeed and read nStreamOpen 0 and nOpenResult 1.
    store.SetDeviceChannelStates(1, CHANNELSTATEINFO());

    CHANNELSTATEINFO state;
    QVERIFY(store.GetChannelState(QStringLiteral("1:0"), &state));
    QCOMPARE(state.nStreamOpen, 0);
    QCOMPARE(state.nOpenResult, 1);
    QVERIFY(store.GetChannelState(QStringLiteral("1:15"), &state));
    QCOMPARE(state.nStreamOpen, 0);
    for (const char* key : {"12:0", "21:1"}) {
        QVERIFY(store.GetChannelState(QString::fromLatin1(key), &state));
        QCOMPARE(state.nStreamOpen, 1);
    }
    QVERIFY2(!store.GetChannelState(QStringLiteral("1:3"), &state), "channels without a state get none");
}

// The purge drops the status, channel states, talk audio and channel names of device 1, and keeps
// its recording mark, channel flag and PTZ state. Device 12 is filled as well, to show that the
// purge goes by the whole device number and not by the first digit of a key.
void tst_DeviceState::purgeForgetsDeviceStateOnly()
{
    CDeviceStateStore store;
    store.SetDeviceStatus(1, 2);
    store.SetDeviceStatus(12, 2);
    store.SetChannelState(QStringLiteral("1:0"), OpenState());
    store.SetChannelState(QStringLiteral("12:0"), OpenState());
    store.SetTalkAudioCaps(1, TALKAUDIOCAPS{1, {}});
    const VG_CHANNELNAME_CFG noNames = {};
    store.SetChannelNameCfg(1, &noNames);
    store.SetChannelRecording(QStringLiteral("1:0"), true);
    store.SetChannelFlag(QStringLiteral("1:0"), true, 1003);
    // The values are given by position, so a change in the field order of PTZSTATEINFO has to be
    // carried into these braces and those in ptzState.
    store.SetPtzState(QStringLiteral("1:0"), PTZSTATEINFO{3, 0, 0, {}, 1, 0});

    store.PurgeDeviceState(1);

    CHANNELSTATEINFO state;
    TALKAUDIOCAPS caps;
    VG_CHANNELNAME_CFG names;
    PTZSTATEINFO ptz;
    // A purged status reads as 0, while the other dropped entries report their absence through the
    // return value, false or -1.
    QCOMPARE(store.GetDeviceStatus(1), 0);
    QVERIFY(!store.GetChannelState(QStringLiteral("1:0"), &state));
    QCOMPARE(store.GetTalkAudioCaps(1, &caps), -1);
    QCOMPARE(store.GetChannelNameCfg(1, &names), -1);
    QVERIFY(store.IsChannelRecording(QStringLiteral("1:0")));
    QVERIFY(store.GetChannelFlag(QStringLiteral("1:0")));
    QCOMPARE(store.GetPtzState(QStringLiteral("1:0"), &ptz), 0);
    QCOMPARE(store.GetDeviceStatus(12), 2);
    QVERIFY(store.GetChannelState(QStringLiteral("12:0"), &state));
}

void tst_DeviceState::instantPlaybackKeepsWindowNumber()
{
    CDeviceStateStore store;
    const QString key = QStringLiteral("3:1");
    QVERIFY(!store.GetChannelFlag(key));
    QCOMPARE(store.GetChannelFlagValue(key), 0);

    store.SetChannelFlag(key, true, 2005);
    // Switching the flag off with value 0 does not overwrite the number: 2005 is still there
    // afterwards. Whether the flag is on must therefore be asked with GetChannelFlag, as a nonzero
    // value does not tell.
    store.SetChannelFlag(key, false, 0);

    QVERIFY(!store.GetChannelFlag(key));
    QCOMPARE(store.GetChannelFlagValue(key), 2005);
}

void tst_DeviceState::channelName_data()
{
    QTest::addColumn<bool>("hasBlock");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("name");
    // Channels are counted from 0 but named from 1, so the fallback for channel 0 is "Channel1"
    // and for channel 64 "Channel65".
    QTest::newRow("no block") << false << QByteArray() << 0 << "Channel1";
    QTest::newRow("empty entry") << true << QByteArray() << 0 << "Channel1";
    // The last two bytes are the UTF-8 form of one letter. Read byte by byte they would turn into
    // two characters and the comparison would fail.
    QTest::newRow("stored name") << true << QByteArray("Gate \xc3\xa9") << 2 << QString::fromUtf8("Gate \xc3\xa9");
    QTest::newRow("beyond the block") << true << QByteArray("ignored") << 64 << "Channel65";
}

void tst_DeviceState::channelName()
{
    QFETCH(bool, hasBlock);
    QFETCH(QByteArray, storedName);
    QFETCH(int, channel);
    QFETCH(QString, name);
    CDeviceStateStore store;
    if (hasBlock) {
        VG_CHANNELNAME_CFG names = {};
        // Channel 64 has no entry of its own, so that row puts its text in entry 63. A lookup that
        // moved the index back into range, instead of giving the fallback name, would return
        // "ignored" and fail.
        CopyFixedText(names.channels[std::min(channel, 63)].szName, storedName);
        store.SetChannelNameCfg(5, &names);
    }
    // No language is loaded here, so "Channel" stands for itself.
    QCOMPARE(store.GetChannelName(5, channel), name);
}

void tst_DeviceState::talkAudioEntry_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("wantedType");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("gotType");
    QTest::newRow("type present") << true << 3 << 22 << 0 << 22;
    // A type that is not listed gives the first entry with result 0, so a caller has to look at
    // nAudioType to learn which type it got.
    QTest::newRow("type missing gives first") << true << 3 << 99 << 0 << 21;
    // Type 23 sits in the third entry, but a count of 2 ends the list before it. It is treated as
    // missing and the first entry, 21, is given.
    QTest::newRow("entry beyond the count") << true << 2 << 23 << 0 << 21;
    // With no valid entry there is nothing to fall back on: the result is -1, and the caller's
    // zeroed entry still reads 0.
    QTest::newRow("count 0") << true << 0 << 21 << -1 << 0;
    QTest::newRow("no block") << false << 0 << 21 << -1 << 0;
}

void tst_DeviceState::talkAudioEntry()
{
    QFETCH(bool, stored);
    QFETCH(int, count);
    QFETCH(int, wantedType);
    QFETCH(int, result);
    QFETCH(int, gotType);
    CDeviceStateStore store;
    if (stored) {
        TALKAUDIOCAPS caps = {};
        caps.nCount = count;
        for (int i = 0; i < 3; ++i)
            caps.entries[i].nAudioType = 21 + i;
        // Only the entry of type 22 carries a parameter byte, so the last check shows that the
        // parameters come from the same entry as the type.
        caps.entries[1].byParams[0] = 0x7f;
        store.SetTalkAudioCaps(8, caps);
    }
    TALKAUDIOENTRY entry = {};
    QCOMPARE(store.GetTalkAudioEntry(8, wantedType, &entry), result);
    QCOMPARE(entry.nAudioType, gotType);
    QCOMPARE(entry.byParams[0], gotType == 22 ? 0x7f : 0);
}

void tst_DeviceState::recordingWalk()
{
    CDeviceStateStore store;
    bool recording = false;
    QString key;
    QCOMPARE(store.GetFirstRecordingChannel(recording, key), -1);

    store.SetChannelRecording(QStringLiteral("2:1"), true);
    QCOMPARE(store.GetFirstRecordingChannel(recording, key), 0);
    QCOMPARE(key, QStringLiteral("2:1"));
    QCOMPARE(store.GetNextRecordingChannel(recording, key), -1);

    // A channel marked false stays in the walk with its flag off. It is added second and comes out
    // first, so the walk does not follow the order of adding.
    store.SetChannelRecording(QStringLiteral("1:0"), false);
    QStringList keys;
    for (int r = store.GetFirstRecordingChannel(recording, key); r == 0;
         r = store.GetNextRecordingChannel(recording, key))
        keys << key + (recording ? "+" : "-");
    QCOMPARE(keys, QStringList({"1:0-", "2:1+"}));
}

void tst_DeviceState::recordingWalksArePerThread()
{
    CDeviceStateStore store;
    for (const char* key : {"1:0", "1:1", "1:2"})
        store.SetChannelRecording(QString::fromLatin1(key), true);
    bool recording = false;
    QString key;
    store.GetFirstRecordingChannel(recording, key);
    // The second thread walks the same store to its end while this thread's walk stands at "1:0".
    // With one shared position, the next call here would return -1 instead of "1:1".
    std::thread other([&store] {
        bool r = false;
        QString k;
        store.GetFirstRecordingChannel(r, k);
        while (store.GetNextRecordingChannel(r, k) == 0) {
        }
    });
    // Joining first puts the whole other walk between this thread's first and next step, so the
    // result does not depend on timing.
    other.join();
    QCOMPARE(store.GetNextRecordingChannel(recording, key), 0);
    QCOMPARE(key, QStringLiteral("1:1"));
}

void tst_DeviceState::screenDivisionOnlyWhileLoggedIn()
{
    CDeviceStateStore store;
    // The value is kept at once but reads as 0 until the status is 2. Status 2 brings out the
    // stored 4 without setting it again, and status 3 hides it.
    store.SetScreenDiv(4, 4);
    QCOMPARE(store.GetScreenDiv(4), 0);
    store.SetDeviceStatus(4, 2);
    QCOMPARE(store.GetScreenDiv(4), 4);
    store.SetDeviceStatus(4, 3);
    QCOMPARE(store.GetScreenDiv(4), 0);
}

void tst_DeviceState::ptzState()
{
    CDeviceStateStore store;
    PTZSTATEINFO state = {};
    QCOMPARE(store.GetPtzState(QStringLiteral("1:0"), &state), -1);
    QCOMPARE(store.SetPtzState(QStringLiteral("1:0"), PTZSTATEINFO{4, 1, 0, {}, 1, 0}), 0);
    QCOMPARE(store.GetPtzState(QStringLiteral("1:0"), &state), 0);
    QCOMPARE(state.nMode, 4);
    QCOMPARE(state.byAuxFlag, 1);
}

void tst_DeviceState::channelStateChangesOfTwoThreadsAllStay()
{
    // As the user interface and the live-view module change their own words of one channel's
    // state at the same time: no change of either is lost.
    constexpr int kChanges = 20000;
    CDeviceStateStore store;
    const QString key = QStringLiteral("3:1");
    // The member pointer picks the word to count, so both threads run the same loop. The increment
    // has to happen inside ChangeChannelState: with a separate read and store, one thread could
    // write back an old value of the other's word along with its own.
    const auto changeMany = [&](int CHANNELSTATEINFO::*word) {
        for (int i = 0; i < kChanges; ++i) {
            store.ChangeChannelState(key, [word](CHANNELSTATEINFO& state) {
                ++(state.*word);
                return true;
            });
        }
    };
    std::thread module(changeMany, &CHANNELSTATEINFO::nStreamTypes);
    changeMany(&CHANNELSTATEINFO::nOpenArg);
    module.join();
    CHANNELSTATEINFO state;
    QVERIFY(store.GetChannelState(key, &state));
    QCOMPARE(state.nStreamTypes, kChanges);
    QCOMPARE(state.nOpenArg, kChanges);
    // The words neither changed keep the initial record's values.
    QCOMPARE(state.nOpenResult, 1);
    QCOMPARE(state.nSwitchReady, 1);
}

void tst_DeviceState::channelStateChangeCanBeRefused()
{
    CDeviceStateStore store;
    const QString key = QStringLiteral("3:2");
    // The function's return value decides whether the change is stored. nOpenResult starts at 1,
    // so the first call sets it to 0 and succeeds, and the second finds 0 and is refused. Check
    // and change are one step, so two callers cannot both take it.
    const auto takeOpen = [](CHANNELSTATEINFO& state) {
        if (state.nOpenResult != 1)
            return false;
        state.nOpenResult = 0;
        return true;
    };
    // A channel without a state starts from the initial record.
    QVERIFY(store.ChangeChannelState(key, takeOpen));
    QVERIFY(!store.ChangeChannelState(key, takeOpen));
    CHANNELSTATEINFO state;
    QVERIFY(store.GetChannelState(key, &state));
    QCOMPARE(state.nOpenResult, 0);
    // A refused change stores nothing, not even a state for a channel that had none.
    QVERIFY(!store.ChangeChannelState(QStringLiteral("3:3"), [](CHANNELSTATEINFO&) { return false; }));
    QVERIFY(!store.GetChannelState(QStringLiteral("3:3"), &state));
}

QTEST_GUILESS_MAIN(tst_DeviceState)
#include "tst_devicestate.moc"
