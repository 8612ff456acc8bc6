// The PTZ panel's function area against the real device handler and store: presets saved,
// deleted and named from the store, the function buttons and the toggles the replies set.

#include "CPTZwnd.h"
#include "CToollistdialog.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "PtzPanelFixture.h"
#include "UserRights.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

// Init binds the panel to this page, window and channel. The channel is not 0, so a message whose
// channel was left at zero does not match the comparisons below.
constexpr int kPage = 1;
constexpr int kChannel = 2;
constexpr int kWnd = 0;

// The part of a posted function command that the tests compare. Device and channel are missing
// because TakeFunctions has already matched them; a negative command marks a message that is not a
// function command for the bound channel.
struct Function
{
    int command = 0;
    int value = 0;
    int stop = 0;
    bool operator==(const Function& other) const
    {
        return command == other.command && value == other.value && stop == other.stop;
    }
};

// QCOMPARE finds this overload through the argument's namespace, so it has to stay in the same
// namespace as Function. The text comes from QTest::toString because QCOMPARE frees it with
// delete[].
char* toString(const Function& function)
{
    return QTest::toString(
        QStringLiteral("command %1 value %2 stop %3").arg(function.command).arg(function.value).arg(function.stop));
}

// The struct starts zeroed and the copy leaves out the last byte of szName, so a name that is too
// long is cut but still terminated. Channel and number are stored in one byte, which is enough for
// the 200 used below.
PRESETINFO NamedPreset(int channel, int number, const char* name)
{
    PRESETINFO preset{};
    preset.byChannel = static_cast<unsigned char>(channel);
    preset.byPresetNo = static_cast<unsigned char>(number);
    std::strncpy(preset.szName, name, sizeof(preset.szName) - 1);
    return preset;
}

} // namespace

// Lets a test data column hold a Function, for addColumn and QFETCH. The macro has to stand at
// global scope, after the type and outside the unnamed namespace.
Q_DECLARE_METATYPE(Function)

class tst_PtzFunctions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, so every row starts with a new fixture
    // and a new panel. A slot whose name ends in _data supplies the rows for the slot of the same
    // name without that ending.
    void init();
    void cleanup();
    void savePreset_data();
    void savePreset();
    void deletePreset();
    void presetWithoutLiveWindowChangesNothing();
    void presetReplyNames_data();
    void presetReplyNames();
    void functionButtonsPost_data();
    void functionButtonsPost();
    void scanLimitsLeftBeforeRight();
    void emptyAuxNumberSendsNothing();
    void repliesSetToggles_data();
    void repliesSetToggles();
    void replyForAnotherChannelChangesNothing();
    void twoPagesKeepTheirOwnPresets();
    void tourNameFromTheEditor();
    void tourEditorFollowsThePtzRight_data();
    void tourEditorFollowsThePtzRight();

private:
    // Looks a widget up by object name and type, and gives null if no child matches both. Callers
    // use the result unchecked, so the strings must follow the panel's object names, including
    // their odd spellings.
    template <typename T>
    T* Child(const char* name) const
    {
        return m_panel->findChild<T*>(QLatin1String(name));
    }
    QList<Function> TakeFunctions();
    // Saves preset 5 with that name from the edit row.
    void SavePresetFive(const QString& name);

    // Declared before the panel so that it is also destroyed after it, should the members be torn
    // down without cleanup.
    std::unique_ptr<PtzPanelFixture> m_fixture;
    std::unique_ptr<CPTZwnd> m_panel;
    int m_devId = 0;
};

// The order matters. The window must be live before UpdatePtzStatus binds it, since binding a
// window that is not live leaves btnMoreFunctions disabled, and click() on a disabled button does
// nothing. That last click opens the function area; without it the isVisible checks on its
// children would fail.
void tst_PtzFunctions::init()
{
    m_fixture = std::make_unique<PtzPanelFixture>();
    m_devId = m_fixture->AddDevice(2);
    QVERIFY(m_devId > 0);
    m_fixture->MakeLive(kPage, kWnd, m_devId, kChannel);
    m_fixture->Context()->m_nActiveLiveWnd[kPage] = kWnd;
    m_panel = std::make_unique<CPTZwnd>(kPage, nullptr);
    m_panel->show();
    m_panel->UpdatePtzStatus(kWnd);
    Child<QPushButton>("btnMoreFunctions")->click();
}

// The panel goes first because it works on the context and store that the fixture provides.
void tst_PtzFunctions::cleanup()
{
    m_panel.reset();
    m_fixture.reset();
}

// Takes what was posted since the last take and turns each message into one entry. Messages with
// another id, device or channel are kept as their negated id instead of being dropped, so a stray
// message makes a comparison fail. A MSG_PTZ_MOVE, for example, becomes {-MSG_PTZ_MOVE, 0, 0},
// which the auto focus row expects.
QList<Function> tst_PtzFunctions::TakeFunctions()
{
    QList<Function> functions;
    for (const Inner_Msg_t& message : m_fixture->TakePosted()) {
        const auto ptz = ReadMsg<PtzCommandMsg>(message);
        if (message.nMsgId == MSG_PTZ_FUNCTION && ptz.deviceId == m_devId && ptz.channel == kChannel)
            functions.append({ptz.command, ptz.value, ptz.stop});
        else
            functions.append({-message.nMsgId, 0, 0});
    }
    return functions;
}

// Goes through the edit row as a user would: open it, choose the preset, type the name, save. The
// items count from 1, so index 4 is preset 5. A QVERIFY that fails here returns from this helper
// only; the calling test runs on with the failure recorded.
void tst_PtzFunctions::SavePresetFive(const QString& name)
{
    Child<QPushButton>("btnPrewsetSet")->click();
    QVERIFY(Child<QLineEdit>("linePrewset")->isVisible());
    Child<QComboBox>("comPrewset2")->setCurrentIndex(4);
    Child<QLineEdit>("linePrewset")->setText(name);
    Child<QPushButton>("btnPrewsetSave")->click();
}

// The columns are the typed name, the item text expected afterwards and the name bytes expected in
// the message. Without a name the two differ: the item becomes "5 " with its trailing space, while
// the message carries the number "5" as the name.
void tst_PtzFunctions::savePreset_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("named") << "Gate" << "5 Gate" << QByteArray("Gate");
    QTest::newRow("no name") << "" << "5 " << QByteArray("5");
    // Forty one-byte characters are cut to 31 bytes, and both the item and the message must show
    // the same cut name.
    const QString long40 = QString(40, QLatin1Char('x'));
    QTest::newRow("40 bytes") << long40 << "5 " + long40.left(31) << long40.left(31).toUtf8();
    // Two bytes a character: the cut falls between characters.
    const QString wide = QString(20, QChar(0xE9));
    // Twenty characters make 40 bytes in UTF-8. Fifteen of them take 30 bytes and a sixteenth
    // would need 32, over the limit of 31, so 15 remain and one byte stays unused.
    QTest::newRow("40 bytes of two-byte characters") << wide << "5 " + wide.left(15) << wide.left(15).toUtf8();
}

// No reply is delivered here, so the new item text and the closed edit row come from the save
// click itself, not from the device's answer.
void tst_PtzFunctions::savePreset()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QByteArray, sent);
    SavePresetFive(name);

    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(4), shown);
    QVERIFY(Child<QComboBox>("comPrewset")->isVisible());
    QVERIFY(!Child<QLineEdit>("linePrewset")->isVisible());
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_PTZ_SET_PRESET));
    const auto set = ReadMsg<PtzSetPresetMsg>(posted[0]);
    QCOMPARE(set.channel, kChannel);
    QCOMPARE(set.deviceId, m_devId);
    // Nobody enters speed or stay time in this test; 8 and 10 are the values the panel sends by
    // itself.
    QCOMPARE(set.speed, 8);
    QCOMPARE(set.stayTime, 10);
    QCOMPARE(set.preset, 5);
    // The array is built up to the terminating zero, so this compares the length of the name as
    // well as its bytes.
    QCOMPARE(QByteArray(posted[0].szText1), sent);
    QCOMPARE(posted[0].nOrigKey, kWnd);
}

// Saves first so that there is a name to delete, then drops the save message so that the count
// below covers the delete alone. Reopening the edit row must bring back the saved name, and
// deleting puts the item back to the bare number at once, before any reply.
void tst_PtzFunctions::deletePreset()
{
    SavePresetFive(QStringLiteral("Gate"));
    m_fixture->TakePosted();
    Child<QPushButton>("btnPrewsetSet")->click();
    QCOMPARE(Child<QLineEdit>("linePrewset")->text(), QStringLiteral("Gate"));
    Child<QPushButton>("btnPrewsetDelete")->click();
    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(4), QStringLiteral("5"));
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_PTZ_DEL_PRESET));
    const auto deleted = ReadMsg<PtzDelPresetMsg>(posted[0]);
    QCOMPARE(deleted.preset, 5);
    QCOMPARE(deleted.deviceId, m_devId);
    QCOMPARE(deleted.channel, kChannel);
}

// The panel was bound while the window was live and is not bound again, so the save has to look at
// the play state at the time of the click. The edit row still closes and the selection still moves
// to preset 5, but the item keeps its plain number and nothing is posted.
void tst_PtzFunctions::presetWithoutLiveWindowChangesNothing()
{
    m_fixture->Context()->GetLiveWndInfo(kPage, kWnd)->m_nPlayState = 0;
    SavePresetFive(QStringLiteral("Gate"));
    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(4), QStringLiteral("5"));
    QCOMPARE(Child<QComboBox>("comPrewset")->currentIndex(), 4);
    QVERIFY(!Child<QLineEdit>("linePrewset")->isVisible());
    QVERIFY(m_fixture->TakePosted().empty());
}

// The user types "Gate" while the store holds "Door", so the text of item 5 tells which source the
// panel used after the reply. Only factory 2 with a reply for the bound channel takes the stored
// name.
void tst_PtzFunctions::presetReplyNames_data()
{
    QTest::addColumn<int>("factory");
    QTest::addColumn<int>("replyChannel");
    QTest::addColumn<QString>("item5");
    QTest::addColumn<QString>("item6");
    QTest::newRow("factory 2 reads the store") << 2 << kChannel << "5 Door" << "6";
    QTest::newRow("other factory keeps typed texts") << 3 << kChannel << "5 Gate" << "6";
    QTest::newRow("another channel's reply") << 2 << kChannel + 1 << "5 Gate" << "6";
}

// Puts a device of the row's factory into the window in place of the one from init, saves a
// preset, fills the store and then delivers the reply by hand. The store must be filled before the
// reply, since that is when the panel reads the names.
void tst_PtzFunctions::presetReplyNames()
{
    QFETCH(int, factory);
    QFETCH(int, replyChannel);
    QFETCH(QString, item5);
    QFETCH(QString, item6);
    const int devId = m_fixture->AddDevice(factory);
    m_fixture->MakeLive(kPage, kWnd, devId, kChannel);
    m_panel->UpdatePtzStatus(kWnd);
    SavePresetFive(QStringLiteral("Gate"));
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(1));
    // What the logic stores on success; preset 200 names no item.
    const QString key = MakeChannelKey(devId, kChannel);
    m_fixture->Store()->AddPreset(key, NamedPreset(kChannel, 5, "Door"));
    m_fixture->Store()->AddPreset(key, NamedPreset(kChannel, 200, "Far"));
    Inner_Msg_t request = posted[0];
    // Repeats the values the panel posted and changes just the channel, so the last row differs
    // from the first in nothing but where the reply belongs.
    WriteMsg(PtzSetPresetMsg{replyChannel, 8, 10, devId, 5}, request);
    Inner_Msg_t response = ReplyTo(request, 0);
    m_panel->slot_ptzOnLogicMsgAck(request, response);

    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(4), item5);
    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(5), item6);
    // The count shows that the reply renames items in place: preset 200 adds no entry and the list
    // still ends at 128.
    QCOMPARE(Child<QComboBox>("comPrewset")->count(), 128);
    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(127), QStringLiteral("128"));
}

// The expected triples are command, value and stop. Tour, scan, pattern and locate send 1 because
// the first item is still selected and items count from 1. Pan sends 0, and aux sends the number
// typed into its field.
void tst_PtzFunctions::functionButtonsPost_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("auxNumber");
    QTest::addColumn<Function>("sent");
    QTest::newRow("locate") << "btnPrewsetLocate" << "" << Function{11, 1, 0};
    QTest::newRow("tour") << "btnTourstart" << "" << Function{14, 1, 0};
    QTest::newRow("pan") << "btnPanstart" << "" << Function{40, 0, 0};
    QTest::newRow("scan") << "btnScanstart" << "" << Function{44, 1, 0};
    QTest::newRow("pattern set") << "btnPattenset" << "" << Function{46, 1, 0};
    QTest::newRow("pattern run") << "btnPattenstart" << "" << Function{48, 1, 0};
    QTest::newRow("aux on") << "btnOpenAux" << "3" << Function{53, 3, 0};
    QTest::newRow("auto focus") << "btnAutoFous" << "" << Function{-int(MSG_PTZ_MOVE), 0, 0};
}

// Clicks a button twice: the first click must post the start command and lock the function
// selector, the second must post the stop and release it. Buttons that are not toggles have no
// second half.
void tst_PtzFunctions::functionButtonsPost()
{
    QFETCH(QString, button);
    QFETCH(QString, auxNumber);
    QFETCH(Function, sent);
    Child<QLineEdit>("lineAuxOrder")->setText(auxNumber);
    auto* const pushed = m_panel->findChild<QPushButton*>(button);
    pushed->click();
    QCOMPARE(TakeFunctions(), QList<Function>{sent});
    // Commands without an entry in the stop table below have to leave here. For a missing key
    // QMap::value gives a zeroed Function, which would not match.
    if (!pushed->isCheckable())
        return;
    // A started function locks the selector until it stops.
    QVERIFY(!Child<QComboBox>("comFunlist")->isEnabled());
    pushed->click();
    const QList<Function> stop = TakeFunctions();
    QCOMPARE(stop.size(), 1);
    // Scan and pattern send their stop commands though the store holds no running function; pan
    // stops only once the store says it runs, and nothing stored it here.
    const QMap<int, Function> stops = {{14, {14, 1, 1}}, {40, {40, 0, 0}}, {44, {45, 1, 0}}, {46, {47, 1, 0}},
                                       {48, {49, 1, 0}}, {53, {54, 3, 0}}};
    QCOMPARE(stop[0], stops.value(sent.command));
    QVERIFY(Child<QComboBox>("comFunlist")->isEnabled());
}

// The right limit is refused until the left one is set: the first click on the right button leaves
// it unchecked and posts nothing. After that the two limits go out as 42 and 43, in that order.
void tst_PtzFunctions::scanLimitsLeftBeforeRight()
{
    auto* const left = Child<QPushButton>("btnScanleft");
    auto* const right = Child<QPushButton>("btnScanright");
    right->click();
    QVERIFY(!right->isChecked());
    QVERIFY(TakeFunctions().isEmpty());
    left->click();
    right->click();
    QCOMPARE(TakeFunctions(), (QList<Function>{{42, 1, 0}, {43, 1, 0}}));
    // Clicking a checked toggle would normally release it. The panel has to keep the left limit
    // checked and must not post 42 a second time.
    left->click();
    QVERIFY(left->isChecked());
    QVERIFY(TakeFunctions().isEmpty());
}

// With no aux number the click must leave no trace: the button goes back up, the selector is not
// locked and nothing is posted.
void tst_PtzFunctions::emptyAuxNumberSendsNothing()
{
    auto* const aux = Child<QPushButton>("btnOpenAux");
    aux->click();
    QVERIFY(!aux->isChecked());
    QVERIFY(Child<QComboBox>("comFunlist")->isEnabled());
    QVERIFY(TakeFunctions().isEmpty());
    // Letters are refused.
    QTest::keyClicks(Child<QLineEdit>("lineAuxOrder"), QStringLiteral("a7b"));
    // Key events pass through the line edit's input check as real typing does, whereas setText
    // bypasses a validator. Of "a7b" only the digit remains.
    QCOMPARE(Child<QLineEdit>("lineAuxOrder")->text(), QStringLiteral("7"));
}

// Result 0 stands for success and -1 for refusal, and storedMode is the running function the store
// reports at that moment: 3 for a tour, 1 for a scan, 0 for none. The last two columns name
// widgets that must be usable or locked after the reply.
void tst_PtzFunctions::repliesSetToggles_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    const QStringList selectors = {"comFunlist", "comTour", "comPatten", "btnPattenstart", "lineAuxOrder"};
    QTest::newRow("tour started") << "btnTourstart" << 0 << 3 << true << QStringList{"comPatten"}
                                  << QStringList{"comFunlist", "comTour"};
    QTest::newRow("tour refused") << "btnTourstart" << -1 << 0 << false << selectors << QStringList();
    QTest::newRow("scan started") << "btnScanstart" << 0 << 1 << true << QStringList{"comTour"}
                                  << QStringList{"comFunlist", "btnScanleft", "btnScanright"};
    QTest::newRow("pan refused") << "btnPanstart" << -1 << 0 << false << selectors << QStringList();
    QTest::newRow("pattern run refused") << "btnPattenstart" << -1 << 0 << false << selectors << QStringList();
    QTest::newRow("pattern record refused") << "btnPattenset" << -1 << 0 << false << selectors << QStringList();
    QTest::newRow("aux refused") << "btnOpenAux" << -1 << 0 << false << selectors << QStringList();
}

// The toggle goes down on the click, before any answer. A success reply must leave it down with
// its own controls locked, and a refusal must release it and unlock the controls listed in the
// row.
void tst_PtzFunctions::repliesSetToggles()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(int, storedMode);
    QFETCH(bool, checked);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    // Needed by the aux row, since an empty aux number would post nothing; the other rows do not
    // depend on it.
    Child<QLineEdit>("lineAuxOrder")->setText(QStringLiteral("2"));
    auto* const toggle = m_panel->findChild<QPushButton*>(button);
    toggle->click();
    QVERIFY(toggle->isChecked());
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(1));
    PTZSTATEINFO state;
    state.nMode = storedMode;
    // The state is stored before the reply is delivered, so that store and reply agree when the
    // panel handles the reply.
    m_fixture->Store()->SetPtzState(MakeChannelKey(m_devId, kChannel), state);
    Inner_Msg_t response = ReplyTo(posted[0], result);
    m_panel->slot_ptzOnLogicMsgAck(posted[0], response);

    QCOMPARE(toggle->isChecked(), checked);
    for (const QString& name : enabled)
        QVERIFY2(m_panel->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
    for (const QString& name : disabled)
        QVERIFY2(!m_panel->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
}

// The reply is a refusal, which on the bound channel would release the tour button and unlock the
// selectors. Moved to channel 3 it must be ignored, so the button stays down and both lists stay
// locked.
void tst_PtzFunctions::replyForAnotherChannelChangesNothing()
{
    auto* const tour = Child<QPushButton>("btnTourstart");
    tour->click();
    Inner_Msg_t request = m_fixture->TakePosted().at(0);
    WriteMsg(PtzCommandMsg{kChannel + 1, 14, 1, m_devId, 0}, request);
    Inner_Msg_t response = ReplyTo(request, -1);
    m_panel->slot_ptzOnLogicMsgAck(request, response);
    QVERIFY(tour->isChecked());
    QVERIFY(!Child<QComboBox>("comFunlist")->isEnabled());
    QVERIFY(!Child<QComboBox>("comTour")->isEnabled());
}

// Both panels show the same device and channel, so TakeFunctions accepts messages from either. The
// selections on both pages are made before the first click, so a selection shared between pages
// would show up as a wrong value: 5 and 9 for the presets, then 3 for the tour and not the 7
// chosen on the other page.
void tst_PtzFunctions::twoPagesKeepTheirOwnPresets()
{
    constexpr int kOtherPage = 2;
    m_fixture->MakeLive(kOtherPage, kWnd, m_devId, kChannel);
    CPTZwnd other(kOtherPage, nullptr);
    other.UpdatePtzStatus(kWnd);
    Child<QComboBox>("comPrewset")->setCurrentIndex(4);
    other.findChild<QComboBox*>(QStringLiteral("comPrewset"))->setCurrentIndex(8);
    Child<QComboBox>("comTour")->setCurrentIndex(2);
    other.findChild<QComboBox*>(QStringLiteral("comTour"))->setCurrentIndex(6);
    Child<QPushButton>("btnPrewsetLocate")->click();
    other.findChild<QPushButton*>(QStringLiteral("btnPrewsetLocate"))->click();
    Child<QPushButton>("btnTourstart")->click();
    QCOMPARE(TakeFunctions(), (QList<Function>{{11, 5, 0}, {11, 9, 0}, {14, 3, 0}}));
}

// Emits the editor's signal directly, without opening the dialog. Its index counts from 0, so 2
// names and selects the item "3 Hill", and starting the tour sends 3. NameFromItemText has to take
// the number off again.
void tst_PtzFunctions::tourNameFromTheEditor()
{
    CToollistdialog* const editor = m_panel->TourEditor();
    QVERIFY(editor);
    emit editor->sig_upTourname(2, QStringLiteral("Hill"));
    auto* const tours = Child<QComboBox>("comTour");
    QCOMPARE(tours->itemText(2), QStringLiteral("3 Hill"));
    QCOMPARE(tours->currentIndex(), 2);
    Child<QPushButton>("btnTourstart")->click();
    QCOMPARE(TakeFunctions(), (QList<Function>{{14, 3, 0}}));
    QCOMPARE(CPTZwnd::NameFromItemText(tours->itemText(2)), QStringLiteral("Hill"));
}

// The third row sets each bit of the low byte except the PTZ one, so it shows that no other right
// opens the editor.
void tst_PtzFunctions::tourEditorFollowsThePtzRight_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("opens");
    QTest::newRow("administrator") << true << 0 << true;
    QTest::newRow("PTZ right") << false << int(CHANNEL_RIGHT_PTZ) << true;
    QTest::newRow("every right but PTZ") << false << (0xFF & ~int(CHANNEL_RIGHT_PTZ)) << false;
    QTest::newRow("no right") << false << 0 << false;
}

// The user is called "guard" in every row; what makes an administrator here is the "admin" entry
// in the rights map. With rights 0 the map stays empty. The panel is bound again after the change
// so that the button follows the new rights.
void tst_PtzFunctions::tourEditorFollowsThePtzRight()
{
    QFETCH(bool, admin);
    QFETCH(int, rights);
    QFETCH(bool, opens);
    CGlobalContext* const context = m_fixture->Context();
    context->currentUser = QStringLiteral("guard");
    context->userChannelRights.clear();
    if (admin)
        context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    else if (rights != 0)
        context->userChannelRights.insert(MakeChannelKey(m_devId, kChannel), QString::number(rights));
    m_panel->UpdatePtzStatus(kWnd);
    Child<QComboBox>("comFunlist")->setCurrentIndex(1);
    auto* const cruise = Child<QPushButton>("btnTourCruise");
    QCOMPARE(cruise->isEnabled(), opens);

    // Also called past the disabled button, the editor opens only with the right.
    CToollistdialog* const editor = m_panel->TourEditor();
    // Clears messages posted so far, so that the last check sees just what opening the editor
    // posts.
    m_fixture->TakePosted();
    bool shown = false;
    // Has to be queued before the editor is opened, because the dialog's own event loop holds up
    // the call until the dialog closes. The timer fires inside that loop, notes whether the dialog
    // is visible and rejects it, which lets the call return.
    QTimer::singleShot(0, editor, [editor, &shown] {
        shown = editor->isVisible();
        editor->reject();
    });
    m_panel->btnTourCruise_click();
    // Without the editor's own loop the check runs here.
    QCoreApplication::processEvents();
    QCOMPARE(shown, opens);
    QVERIFY(!editor->isVisible());
    // Opening reads the channel's presets and tours; refused, it asks nothing.
    QCOMPARE(m_fixture->TakePosted().empty(), !opens);
}

// Supplies main with the application object that widgets need. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_PtzFunctions)
#include "tst_ptzfunctions.moc"
