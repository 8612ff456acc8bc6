// The record plan's channel list against the real organisation device tree of the demo
// organisation: drops of the tree's own drag payload and their refusals, double clicks, tiles,
// and what a save leaves in backup.xml.
#include "CChannelItem.h"
#include "CChannelWidget.h"
#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "FixtureTree.h"
#include "ModalAnswer.h"
#include "MyMimeData.h"
#include "TreeItemRoles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// These are language keys, not shown text: each test passes them through TranslateKey before
// comparing them with what a box said.
const QString kAddedTwice = QStringLiteral("RecordPlan.This Channel has added!");
const QString kSaveFailed = QStringLiteral("RecordPlan.The record plan could not be saved!");

// With no channels the ChannelS element is left out altogether, not written empty. The Maininfo
// values are read back after a save by savesVideoAndPortChannels, so changing 20, 7 or "plan" here
// means changing them there too.
QByteArray BackupXml(const QByteArray& channels)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager>"
           "<Maininfo Name=\"plan\" PacketTime=\"20\" Cover=\"1\" Reservetime=\"7\" Linkpackettime=\"2\"/>" +
           (channels.isEmpty() ? QByteArray() : "<ChannelS>" + channels + "</ChannelS>") + "</BackupManager>\n";
}

// ChannelNo counts from 0 while the tiles count from 1: StoredChannel(1, 3, ...) is listed as
// "Demo DVR:4". The name goes in unescaped, so it must be valid inside an XML attribute.
QByteArray StoredChannel(int devId, int channelNo, const char* name, int kind)
{
    return "<Channel DevID=\"" + QByteArray::number(devId) + "\" ChannelNo=\"" + QByteArray::number(channelNo) +
           "\" Name=\"" + name + "\" channeltype=\"" + QByteArray::number(kind) + "\"/>";
}

// The demo organisation (Demo DVR 1 with 4 channels, Demo NVR 2, Demo IPC 3, Demo HVR 4), every
// device logged in so the tree shows its channels, and the backup.xml given.
class ChannelFixture
{
public:
    // The order matters. The files are written first, any store an earlier test left is released,
    // the global context is created on the new program folder, and only then does LoadAll read the
    // data. Tests declare the fixture before their tree and list, which take their content from
    // this store and are destroyed before it is released.
    explicit ChannelFixture(const QByteArray& backupXml = BackupXml({}))
    {
        m_tree.WriteConfig("[System]\nLanguage=English\n");
        // The demo organisation is copied into the fixture's own folder, so the tests work on the
        // copy. WELO_SOURCE_DIR has to name the source root for the path to resolve.
        QFile demo(qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/Organization/data.xml"));
        demo.open(QIODevice::ReadOnly);
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"), demo.readAll());
        m_tree.WriteFile(QStringLiteral("Organization/backup.xml"), backupXml);
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
        Store()->LoadAll();
        // The handles 101 to 104 are made up, no login takes place. The ids must match the devices
        // of data.xml, because each one is looked up and written through.
        for (int id = 1; id <= 4; ++id)
            DeviceRef(Store()->GetDevice(id))->LoginHandle = 100 + id;
    }
    // The global context goes last, after the broadcasts and the store. The body runs before
    // m_tree is destroyed, so the fixture's file tree outlasts all three singletons.
    ~ChannelFixture()
    {
        CDeviceBroadcasts::ReleaseInstance();
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    static CDataCenter* Store() { return CDataCenter::GetInstance(); }
    QString BackupPath() const { return m_tree.OrgFolder() + QStringLiteral("/backup.xml"); }
    QByteArray BackupFile() const { return m_tree.ReadFile(QStringLiteral("Organization/backup.xml")); }
    // "device:channel name kind" of every channel the file holds, read by the real store.
    QStringList SavedChannels() const
    {
        // A separate manager loads the file from disk, so the result shows what was really written
        // and not what the store still holds in memory. A channel reads like "2:2 Port2 3", in
        // file order.
        CXmlBackUpManager saved;
        saved.Load(BackupPath());
        QStringList channels;
        for (CXmlBackupChannel* c = saved.GetFirstChannel(); c; c = saved.GetNextChannel())
            channels << QStringLiteral("%1:%2 %3 %4")
                            .arg(c->DevID)
                            .arg(c->ChannelNo)
                            .arg(QString::fromUtf8(FixedText(c->name)))
                            .arg(c->channeltype);
        return channels;
    }

private:
    FixtureTree m_tree;
};

// Finds the first item of that kind and id in tree order, or nullptr. Channel ids start at 0 again
// under each device, so a channel needs devId as well: kind channel, id 2, device 4 is the third
// channel of Demo HVR. A negative devId matches items of any device.
QTreeWidgetItem* TreeItem(const CLoginDeviceTree& tree, int kind, qint64 id, int devId = -1)
{
    for (QTreeWidgetItemIterator it(tree.TreeWidget()); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        if (item->data(0, TREE_KIND_ROLE).toInt() == kind && item->data(0, TREE_ID_ROLE).toLongLong() == id &&
            (devId < 0 || item->data(0, TREE_DEVICE_ROLE).toInt() == devId))
            return *it;
    }
    return nullptr;
}

// Drags the payload over the list and drops it; true when the list accepted the drag.
bool DragAndDrop(CChannelWidget& list, QMimeData* payload)
{
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so isAccepted() at the end is true only when a handler of the
    // list accepted the drag.
    enter.ignore();
    QApplication::sendEvent(&list, &enter);
    // The drop is sent even if the drag was refused, so a refused payload must also leave the list
    // unchanged in the drop itself. Both events are handled before sendEvent returns, and the
    // payload stays the caller's.
    QDropEvent drop(QPointF(at), Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(&list, &drop);
    return enter.isAccepted();
}

// The payload the device tree's own drag carries: its tag, the item and the tree as source.
std::unique_ptr<MyMimeData> TreePayload(const CLoginDeviceTree& tree, QTreeWidgetItem* item,
                                        const QString& tag = QString())
{
    // The caller owns the payload, but the item and the source widget still belong to the tree,
    // which has to outlive it. An empty tag means the tree's own; drops passes "0" to get a
    // payload that differs from a real one in its tag alone.
    auto payload = std::make_unique<MyMimeData>();
    payload->setText(tag.isEmpty() ? tree.TreeWidget()->m_strTag : tag);
    payload->SetItem(item);
    payload->SetSourceWidget(tree.TreeWidget());
    return payload;
}

// Gives "device:number" for each tile in list order, so comparisons with it check the order too.
QStringList TileTexts(const CChannelWidget& list)
{
    QStringList texts;
    for (const CChannelItem* tile : list.Tiles())
        texts << tile->Text();
    return texts;
}

} // namespace

class tst_RecordChannels : public QObject
{
    Q_OBJECT
private slots:
    void drops_data();
    void drops();
    void secondDropGivesOneBoxOneTile();
    void doubleClickAddsLikeADrop();
    void tilesHaveTheFixedSize();
    void savesVideoAndPortChannels();
    void deletedDeviceIsDroppedAtTheNextSave();
    void deletingWithoutSavingKeepsTheFile();
    void emptyListSavesNoChannels();
    void failedSaveShowsAnErrorAndEmitsNothing();
};

// The tiles column carries two expectations: the texts after the drop, and whether the drag is
// accepted, since drops() takes an empty list to mean a refusal.
void tst_RecordChannels::drops_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("tiles");
    QTest::newRow("channel of the tree") << "channel" << QStringList{"Demo DVR:1"};
    QTest::newRow("device of the tree") << "device" << QStringList{};
    QTest::newRow("group of the tree") << "group" << QStringList{};
    QTest::newRow("channel under tag 0") << "tag0" << QStringList{};
    QTest::newRow("channel without source widget") << "nosource" << QStringList{};
    // The text alone must not be enough: this is an ordinary QMimeData with neither item nor
    // source widget.
    QTest::newRow("plain payload with text 2") << "plain" << QStringList{};
}

void tst_RecordChannels::drops()
{
    QFETCH(QString, source);
    QFETCH(QStringList, tiles);
    ChannelFixture fixture;
    MessageBoxAnswer boxes;
    CLoginDeviceTree tree(nullptr, 0);
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    QTreeWidgetItem* channel = TreeItem(tree, TREE_NODE_CHANNEL, 0, 1);
    // Three of the channel rows build their payload from this item, so a missing one stops the
    // test here with a clear message.
    QVERIFY(channel);

    std::unique_ptr<QMimeData> payload;
    if (source == QLatin1String("channel"))
        payload = TreePayload(tree, channel);
    else if (source == QLatin1String("device"))
        payload = TreePayload(tree, TreeItem(tree, TREE_NODE_DEVICE, 1));
    else if (source == QLatin1String("group"))
        payload = TreePayload(tree, TreeItem(tree, TREE_NODE_ORG, 5));
    else if (source == QLatin1String("tag0"))
        payload = TreePayload(tree, channel, QStringLiteral("0"));
    else if (source == QLatin1String("nosource")) {
        // Kept as MyMimeData until the source is cleared, because QMimeData, the type of payload,
        // has no SetSourceWidget.
        auto bare = TreePayload(tree, channel);
        bare->SetSourceWidget(nullptr);
        payload = std::move(bare);
    } else {
        payload = std::make_unique<QMimeData>();
        payload->setText(QStringLiteral("2"));
    }
    QCOMPARE(DragAndDrop(list, payload.get()), !tiles.isEmpty());
    QCOMPARE(TileTexts(list), tiles);
    // Refusals are silent: no row may raise a message box.
    QCOMPARE(boxes.Count(), 0);
}

// A duplicate is not turned away at drag enter. Both drags are accepted, and the second drop
// raises the box and adds nothing. Channel 2 of device 4 shows as "Demo HVR:3".
void tst_RecordChannels::secondDropGivesOneBoxOneTile()
{
    ChannelFixture fixture;
    MessageBoxAnswer boxes;
    CLoginDeviceTree tree(nullptr, 0);
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    auto payload = TreePayload(tree, TreeItem(tree, TREE_NODE_CHANNEL, 2, 4));
    QVERIFY(DragAndDrop(list, payload.get()));
    QVERIFY(DragAndDrop(list, payload.get()));
    QCOMPARE(boxes.texts, QStringList{TranslateKey(kAddedTwice)});
    QCOMPARE(TileTexts(list), QStringList{"Demo HVR:3"});
    QCOMPARE(int(list.Channels().size()), 1);
}

void tst_RecordChannels::doubleClickAddsLikeADrop()
{
    ChannelFixture fixture;
    MessageBoxAnswer boxes;
    CLoginDeviceTree tree(nullptr, 0);
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    // The test makes this connection itself, so it covers the tree's signal and the list's slot,
    // not the wiring of a page.
    connect(&tree, &CLoginDeviceTree::sig_ChannelDouble, &list, &CChannelWidget::AddChannel);
    QTreeWidget* view = tree.TreeWidget();
    // The view's signal is emitted directly, without mouse events. The device and the group must
    // add nothing, so the one tile expected comes from the last item, id 3 of device 2, shown as
    // "Demo NVR:4".
    for (QTreeWidgetItem* item : {TreeItem(tree, TREE_NODE_DEVICE, 2), TreeItem(tree, TREE_NODE_ORG, 5),
                                  TreeItem(tree, TREE_NODE_CHANNEL, 3, 2)})
        emit view->itemDoubleClicked(item, 0);
    QCOMPARE(TileTexts(list), QStringList{"Demo NVR:4"});
    // The same channel dropped afterwards is the one already there.
    auto payload = TreePayload(tree, TreeItem(tree, TREE_NODE_CHANNEL, 3, 2));
    DragAndDrop(list, payload.get());
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(TileTexts(list), QStringList{"Demo NVR:4"});
}

// The list is shown and exposed before any tile is measured, so sizes and positions are those on
// screen. The two tiles come from backup.xml when the list is built.
void tst_RecordChannels::tilesHaveTheFixedSize()
{
    ChannelFixture fixture(BackupXml(StoredChannel(1, 0, "Channel0", 2) + StoredChannel(1, 1, "Channel1", 2)));
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    list.resize(800, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.Tiles().size(), 2);
    for (const CChannelItem* tile : list.Tiles())
        QCOMPARE(tile->size(), QSize(150, 122));
    QCOMPARE(list.Tiles().first()->pos().x(), 50);
    QCOMPARE(list.Tiles().first()->pos().y(), 30);
}

// Mixes a channel from the file, of kind 3, with a dropped one of kind 2. The save must keep each
// kind, the stored name "Port2" and the list order, with the dropped channel last.
void tst_RecordChannels::savesVideoAndPortChannels()
{
    ChannelFixture fixture(BackupXml(StoredChannel(2, 2, "Port2", 3)));
    CLoginDeviceTree tree(nullptr, 0);
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    QCOMPARE(TileTexts(list), QStringList{"Demo NVR:3"});
    auto payload = TreePayload(tree, TreeItem(tree, TREE_NODE_CHANNEL, 0, 1));
    QVERIFY(DragAndDrop(list, payload.get()));
    // The spy counts only what is emitted after it is created, so it has to come before the save.
    QSignalSpy saved(&list, &CChannelWidget::sig_save);
    list.SaveChannels();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(fixture.SavedChannels(), (QStringList{"2:2 Port2 3", "1:0 Channel0 2"}));
    // The rest of the file is written back as it was.
    CXmlBackUpManager reread;
    reread.Load(fixture.BackupPath());
    QCOMPARE(reread.PacketTime, 20);
    QCOMPARE(reread.Reservetime, 7);
    QCOMPARE(reread.Name, QByteArray("plan"));
}

// Device 9 is not in the demo organisation. Its stored entry gets no tile, and the save writes
// only the channels in the list, so just device 3 remains in the file.
void tst_RecordChannels::deletedDeviceIsDroppedAtTheNextSave()
{
    ChannelFixture fixture(BackupXml(StoredChannel(9, 0, "Channel0", 2) + StoredChannel(3, 0, "Channel0", 2)));
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    QCOMPARE(TileTexts(list), QStringList{"Demo IPC:1"});
    // A channel of a device the store lacks is not added either.
    list.AddChannel(9, 1);
    QCOMPARE(TileTexts(list), QStringList{"Demo IPC:1"});
    list.SaveChannels();
    QCOMPARE(fixture.SavedChannels(), QStringList{"3:0 Channel0 2"});
}

void tst_RecordChannels::deletingWithoutSavingKeepsTheFile()
{
    ChannelFixture fixture(BackupXml(StoredChannel(1, 3, "Channel3", 2)));
    const QByteArray before = fixture.BackupFile();
    {
        CChannelWidget list(ChannelFixture::Store(), nullptr);
        QCOMPARE(list.Tiles().size(), 1);
        list.Tiles().first()->findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
        QVERIFY(list.Tiles().isEmpty());
        QVERIFY(!list.bExitChannel(1, 3));
    }
    QCOMPARE(fixture.BackupFile(), before);
    // A list built afterwards shows the deleted channel again: without a save the deletion lasts
    // only as long as the list it was made in.
    CChannelWidget rebuilt(ChannelFixture::Store(), nullptr);
    QCOMPARE(TileTexts(rebuilt), QStringList{"Demo DVR:4"});
}

void tst_RecordChannels::emptyListSavesNoChannels()
{
    ChannelFixture fixture(BackupXml(StoredChannel(1, 3, "Channel3", 2)));
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    list.Tiles().first()->findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
    QSignalSpy saved(&list, &CChannelWidget::sig_save);
    list.SaveChannels();
    QCOMPARE(saved.count(), 1);
    QVERIFY(fixture.SavedChannels().isEmpty());
    // SavedChannels would be empty for an empty ChannelS element as well, so the raw text is
    // checked: the element must be gone while Maininfo stays.
    QVERIFY(!fixture.BackupFile().contains("ChannelS"));
    QVERIFY(fixture.BackupFile().contains("Maininfo"));
}

// The list is built while backup.xml is still a file, so it holds a channel to save when the write
// fails. The user must get exactly one box, and sig_save must stay silent so that listeners do not
// take the plan as saved.
void tst_RecordChannels::failedSaveShowsAnErrorAndEmitsNothing()
{
    ChannelFixture fixture(BackupXml(StoredChannel(1, 0, "Channel0", 2)));
    CChannelWidget list(ChannelFixture::Store(), nullptr);
    // A folder in the file's place: the write fails, also as root.
    QVERIFY(QFile::remove(fixture.BackupPath()));
    QVERIFY(QDir().mkpath(fixture.BackupPath()));
    MessageBoxAnswer boxes;
    QSignalSpy saved(&list, &CChannelWidget::sig_save);
    list.SaveChannels();
    QCOMPARE(boxes.texts, QStringList{TranslateKey(kSaveFailed)});
    QCOMPARE(saved.count(), 0);
}

QTEST_MAIN(tst_RecordChannels)
#include "tst_recordchannels.moc"
