// A live-view page against the device simulator, NySDK through the real SDKInfo.xml, the hub's
// login, live-view and configuration modules and the renderer: channels dropped from the
// organisation tree play where they land, a layout of four windows is saved as a view and
// reopened live from the view tree, and the tree's channel names come from the device.

#include "CChannelNameWidget.h"
#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "COrganizationswnd.h"
#include "CSaveViewDialog.h"
#include "CViewTreeWidget.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "ModalAnswer.h"
#include "XMLViewInfo.h"

#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_orgtreesim {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "nvr", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kPage = 1;

} // namespace

class tst_OrgTreeSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void droppedChannelsPlay();
    void savedViewReopensLive();
    void channelNamesFromTheDevice();

private:
    CPlayWndInfo* Wnd(int index) const { return m_sim.Context()->GetLiveWndInfo(kPage, index); }
    bool Draws(int index) const { return m_sim.Draws(Wnd(index)->m_pWnd); }
    bool AnyDraws() const;
    QTreeWidgetItem* ChannelItem(int channel) const;

    LivePageSimRig m_sim;
    std::unique_ptr<CLiveViewWidget> m_page;
    int m_devId = 0;
};

void tst_OrgTreeSim::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    m_page = std::make_unique<CLiveViewWidget>(kPage);
    m_page->resize(900, 600);
    m_page->show();
    m_page->SetReconnectInterval(100);
    m_devId = m_sim.AddDevice("nvr", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(ChannelItem(3), kWait_ms);
}

void tst_OrgTreeSim::cleanupTestCase()
{
    if (!m_page)
        return;
    m_page->slot_closeAllWnd();
    QTRY_VERIFY_WITH_TIMEOUT(!AnyDraws(), kWait_ms);
    m_page.reset();
    m_sim.Stop();
}

bool tst_OrgTreeSim::AnyDraws() const
{
    for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index) {
        if (Draws(index))
            return true;
    }
    return false;
}

QTreeWidgetItem* tst_OrgTreeSim::ChannelItem(int channel) const
{
    QTreeWidgetItem* const device = m_page->OrganisationTree()->DeviceItem(m_devId);
    return device && device->childCount() > channel ? device->child(channel) : nullptr;
}

void tst_OrgTreeSim::droppedChannelsPlay()
{
    // Dropped on window 2, channel 1 plays there and window 3 becomes the active one.
    emit m_page->Grid()->sig_DragEvent(ChannelItem(1), 2);
    QTRY_VERIFY_WITH_TIMEOUT(Draws(2), kWait_ms);
    QCOMPARE(Wnd(2)->m_nChannel, 1);
    QCOMPARE(Wnd(2)->m_nPlayState, int(PLAY_LIVE));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.Context()->m_nActiveLiveWnd[kPage], 3, kWait_ms);

    // A double-click fills the active window.
    COrganizationswnd* const tree = m_page->OrganisationTree();
    tree->Tree()->setCurrentItem(ChannelItem(3));
    tree->OnNMDblclkTree1(tree->Tree()->currentIndex());
    QTRY_VERIFY_WITH_TIMEOUT(Draws(3), kWait_ms);
    QCOMPARE(Wnd(3)->m_nChannel, 3);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.Context()->m_nActiveLiveWnd[kPage], 4, kWait_ms);

    // Dropped again, the open channel closes.
    emit m_page->Grid()->sig_DragEvent(ChannelItem(1), 7);
    QTRY_VERIFY_WITH_TIMEOUT(!Draws(2), kWait_ms);
    QVERIFY(!Draws(7));
}

void tst_OrgTreeSim::savedViewReopensLive()
{
    m_page->slot_closeAllWnd();
    QTRY_VERIFY_WITH_TIMEOUT(!AnyDraws(), kWait_ms);
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    // Channels 0-3 in windows 0, 1, 2 and 3, channel 2 on its main stream.
    for (int channel = 0; channel < 4; ++channel)
        CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, channel, channel == 2 ? 1 : 2, kPage * 1000 + channel, 1);
    QTRY_VERIFY_WITH_TIMEOUT(Draws(0) && Draws(1) && Draws(2) && Draws(3), kWait_ms);

    ModalAnswer<CSaveViewDialog> save([](CSaveViewDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("Entrance"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    emit m_page->Grid()->sig_OnWndBtnClick(0, BTN_SAVE_VIEW);
    QCOMPARE(save.Count(), 1);
    QTreeWidgetItem* const group = m_page->ViewTree()->Tree()->topLevelItem(0);
    QVERIFY(group);
    QCOMPARE(group->childCount(), 1);
    VIEWINFO view;
    XMLViewInfo::GetView(group->child(0)->data(0, CViewTreeWidget::ID_ROLE).toString(), view);
    QCOMPARE(view.Name, QStringLiteral("Entrance"));
    QCOMPARE(view.WndList.size(), 4);

    m_page->slot_closeAllWnd();
    QTRY_VERIFY_WITH_TIMEOUT(!AnyDraws(), kWait_ms);
    CViewTreeWidget* const views = m_page->ViewTree();
    views->Tree()->setCurrentItem(group->child(0));
    views->OnNMDblclkTree(views->Tree()->currentIndex());
    QTRY_VERIFY_WITH_TIMEOUT(Draws(0) && Draws(1) && Draws(2) && Draws(3), kWait_ms);
    for (int index = 0; index < 4; ++index) {
        QCOMPARE(Wnd(index)->m_nDevId, m_devId);
        QCOMPARE(Wnd(index)->m_nChannel, index);
        QCOMPARE(Wnd(index)->m_nStreamType, index == 2 ? 1 : 2);
        QTRY_COMPARE_WITH_TIMEOUT(int(Wnd(index)->m_bReconnecting), 0, kWait_ms);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->IsReconnectTimerActive(), kWait_ms);
}

void tst_OrgTreeSim::channelNamesFromTheDevice()
{
    COrganizationswnd* const tree = m_page->OrganisationTree();
    tree->Tree()->setCurrentItem(tree->DeviceItem(m_devId));
    MessageBoxAnswer answers;
    // Returns once the device's names arrived.
    tree->RunMenuAction(COrganizationswnd::MENU_REFRESH_NAMES);
    CChannelNameWidget* const editor = tree->ChannelNameEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->text(), QStringLiteral("CH01"));
    QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("lineEdit_4"))->text(), QStringLiteral("CH04"));
    QVERIFY(!editor->findChild<QLineEdit*>(QStringLiteral("lineEdit_5"))->isEnabled());
    QCOMPARE(ChannelItem(0)->text(0), QStringLiteral("CH01"));
    QCOMPARE(ChannelItem(3)->text(0), QStringLiteral("CH04"));
    QVERIFY(answers.texts.isEmpty());

    // This SDK refuses to write names: the tree says so once and the names stay.
    editor->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("Gate"));
    editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts, QStringList{TranslateKey(QStringLiteral("Config.tip.Set param error!"))},
                              kWait_ms);
    QCOMPARE(ChannelItem(0)->text(0), QStringLiteral("CH01"));
}

QTEST_MAIN(tst_OrgTreeSim)
}  // namespace tst_orgtreesim

#include "tst_orgtreesim.moc"
