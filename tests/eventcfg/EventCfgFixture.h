#pragma once

#include "CAlarmLinkManager.h"
#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CGlobalContext.h"
#include "CLoginDeviceTree.h"
#include "DeviceRef.h"
#include "FixtureTree.h"
#include "TreeItemRoles.h"

#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

// A throw-away organisation: "Demo DVR" (device 1, 4 channels, 2 alarm inputs) in the root and
// "Demo IPC" (device 3, 1 channel) in "Demo cameras", both logged in, with an optional
// alarmlink.xml; the store loaded from it and the page over it.
class EventCfgFixture
{
public:
    explicit EventCfgFixture(const QByteArray& alarmLinks = QByteArray())
    {
        m_tree.WriteConfig("[System]\nLanguage=English\n");
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"), kDataXml);
        if (!alarmLinks.isEmpty())
            m_tree.WriteFile(QStringLiteral("Organization/alarmlink.xml"), alarmLinks);
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
        Store()->LoadAll();
        for (int id : {1, 3})
            DeviceRef(Store()->GetDevice(id))->LoginHandle = 100 + id;
        m_page = std::make_unique<CEventCfg>(nullptr, Store());
    }
    ~EventCfgFixture()
    {
        m_page.reset();
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    static CDataCenter* Store() { return CDataCenter::GetInstance(); }
    CEventCfg& Page() const { return *m_page; }
    QString AlarmLinkPath() const { return m_tree.OrgFolder() + QStringLiteral("/alarmlink.xml"); }
    const FixtureTree& Tree() const { return m_tree; }

    // The item of a tree by node kind, id (role + 1) and, for channels and inputs, device.
    static QTreeWidgetItem* FindItem(const CLoginDeviceTree* tree, int kind, int id, int devId = -1)
    {
        for (QTreeWidgetItemIterator it(tree->TreeWidget()); *it; ++it) {
            const QTreeWidgetItem* item = *it;
            if (item->data(0, TREE_KIND_ROLE).toInt() == kind && item->data(0, TREE_ID_ROLE).toInt() == id &&
                (devId < 0 || item->data(0, TREE_DEVICE_ROLE).toInt() == devId))
                return *it;
        }
        return nullptr;
    }

    // Picks a node of the source tree as the operator does; null picks nothing.
    void Pick(int kind, int id, int devId = -1) const
    {
        QTreeWidgetItem* item = kind < 0 ? nullptr : FindItem(m_page->SourceTree(), kind, id, devId);
        QVERIFY(kind < 0 || item);
        m_page->SourceTree()->TreeWidget()->setCurrentItem(item);
    }
    void PickChannel(int devId, int channel) const { Pick(TREE_NODE_CHANNEL, channel, devId); }

    // A channel item of the Link Video tab's tree, as the grid hands it over on a drop.
    QTreeWidgetItem* ChannelItem(int devId, int channel) const
    {
        return FindItem(m_page->ChannelTree(), TREE_NODE_CHANNEL, channel, devId);
    }

    static inline const QByteArray kDataXml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"6\"/>\n<OrgInfo>\n"
        "<Org ID=\"0\" OrgName=\"Device Group\" OrgID=\"0\" OrgType=\"0\">\n"
        "<Org ID=\"5\" OrgID=\"0\" OrgName=\"Demo cameras\" OrgType=\"0\"/>\n</Org>\n</OrgInfo>\n<DeviceInfo>\n"
        "<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"Demo DVR\" Adress=\"127.0.0.1\" Port=\"17001\" "
        "UserName=\"admin\" PassWord=\"demo\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"2\" DevFac=\"0\" "
        "DevType=\"1\" OrgID=\"0\"/>\n"
        "<Device ID=\"3\" bIp=\"0\" MAC=\"\" DevName=\"Demo IPC\" Adress=\"127.0.0.1\" Port=\"17003\" "
        "UserName=\"admin\" PassWord=\"demo\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"1\" DevFac=\"0\" "
        "DevType=\"2\" OrgID=\"5\"/>\n</DeviceInfo>\n";

private:
    FixtureTree m_tree;
    std::unique_ptr<CEventCfg> m_page;
};

// Whether two kind records hold the same settings, schedule and links, in order.
inline bool SameAlarm(const CAlarmLinkChannel& a, const CAlarmLinkChannel& b)
{
    if (a.GetKind() != b.GetKind() || a.Open != b.Open || a.Emap != b.Emap || a.Capture != b.Capture ||
        a.Sound != b.Sound || a.AlarmRecord != b.AlarmRecord || a.TimeBefore != b.TimeBefore ||
        a.TimeAfter != b.TimeAfter || a.WndCount != b.WndCount || a.Links().Count() != b.Links().Count())
        return false;
    for (int i = 0; i < kWeekSections; ++i) {
        if (a.week[i].BeginSeconds() != b.week[i].BeginSeconds() || a.week[i].EndSeconds() != b.week[i].EndSeconds())
            return false;
    }
    for (int i = 0; i < a.Links().Count(); ++i) {
        const ALARMLINKITEM& x = *a.Links().At(i);
        const ALARMLINKITEM& y = *b.Links().At(i);
        if (x.DevID != y.DevID || x.Channel != y.Channel || x.Prepoint != y.Prepoint || x.window != y.window ||
            x.stayTime != y.stayTime || x.Stream != y.Stream || x.Decoder != y.Decoder ||
            x.DecoderChanner != y.DecoderChanner)
            return false;
    }
    return true;
}
