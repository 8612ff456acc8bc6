// The channel-name editor and the organisation tree that owns it, on a throw-away store with the
// real configuration handler: pages of 16 names for 8, 20 and 40 channels, edits kept across the
// pages and sent whole, deliveries for other devices ignored, failed and timed-out reads, and a
// refused write reported once.

#include "CChannelNameWidget.h"
#include "CConfigureHandle.h"
#include "CDeviceTreeWidget.h"
#include "CHandleRegistry.h"
#include "ConfigureMessages.h"
#include "ModalAnswer.h"
#include "OrgTreeFixture.h"
#include "RecordingMainWindowCalls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

QString FieldName(int k)
{
    return k == 0 ? QStringLiteral("lineEdit") : QStringLiteral("lineEdit_%1").arg(k + 1);
}

QString LabelName(int k)
{
    return k == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(k + 1);
}

} // namespace

class tst_ChannelNameWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eightChannels();
    void twentyChannelsKeepEdits();
    void fortyChannels();
    void otherDevicesIgnored();
    void failedRead();
    void timedOutRead();
    void refusedWriteToldOnce();

private:
    // A logged-in recorder with stored names "n1", "n2", ...
    int AddDevice(const char* name, int channels);
    // Opens the editor from the tree's menu; the names arrive as the handler announces them.
    CChannelNameWidget* Open(COrganizationswnd& tree, int devId);
    QLineEdit* Field(CChannelNameWidget* editor, int k) { return editor->findChild<QLineEdit*>(FieldName(k)); }
    QString Label(CChannelNameWidget* editor, int k) { return editor->findChild<QLabel*>(LabelName(k))->text(); }
    // The record the last write posted.
    std::unique_ptr<VG_CHANNELNAME_CFG> Written() const;

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

void tst_ChannelNameWidget::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
}

void tst_ChannelNameWidget::cleanup()
{
    // No configuration module takes the written records over here: release them as it would.
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == MSG_CFG_SET_CHANNEL_NAME)
            CHandleRegistry::Release(ReadMsg<CfgChannelNamesMsg>(message).namesKey);
    }
    CConfigureHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

int tst_ChannelNameWidget::AddDevice(const char* name, int channels)
{
    const int devId = m_store->AddDevice(name, 0, {1, channels, 0, 0, 0, 0, 0, true});
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    for (int i = 0; i < 64; ++i)
        CopyFixedText(names->channels[i].szName, QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i + 1).toUtf8());
    m_store->Store()->SetChannelNameCfg(devId, names.get());
    return devId;
}

CChannelNameWidget* tst_ChannelNameWidget::Open(COrganizationswnd& tree, int devId)
{
    QTimer::singleShot(0, this, [devId] { emit CConfigureHandle::GetInstance()->sig_RefreshChannelName(devId); });
    tree.Tree()->setCurrentItem(tree.DeviceItem(devId));
    tree.RunMenuAction(COrganizationswnd::MENU_REFRESH_NAMES);
    return tree.ChannelNameEditor();
}

std::unique_ptr<VG_CHANNELNAME_CFG> tst_ChannelNameWidget::Written() const
{
    // Posted() returns a copy: one copy for both ends of the walk.
    const std::vector<Inner_Msg_t> posted = m_calls->Posted();
    for (auto it = posted.crbegin(); it != posted.crend(); ++it) {
        if (it->nMsgId != MSG_CFG_SET_CHANNEL_NAME)
            continue;
        const int32_t key = ReadMsg<CfgChannelNamesMsg>(*it).namesKey;
        if (const VG_CHANNELNAME_CFG* names = CHandleRegistry::Resolve<VG_CHANNELNAME_CFG>(key))
            return std::make_unique<VG_CHANNELNAME_CFG>(*names);
    }
    return nullptr;
}

void tst_ChannelNameWidget::eightChannels()
{
    const int devId = AddDevice("dvr", 8);
    COrganizationswnd tree(0, nullptr);
    CChannelNameWidget* const editor = Open(tree, devId);
    QVERIFY(editor && editor->isVisible());
    for (int k = 0; k < 16; ++k) {
        QCOMPARE(Label(editor, k), QString::number(k + 1));
        QCOMPARE(Field(editor, k)->isEnabled(), k < 8);
    }
    QCOMPARE(Field(editor, 7)->text(), QStringLiteral("dvr 8"));
    QVERIFY(editor->findChild<QToolButton*>(QStringLiteral("m_btnPre"))->isHidden());
    QVERIFY(editor->findChild<QToolButton*>(QStringLiteral("m_btnNext"))->isHidden());
    // A cleared field gives an empty name, a shortened one leaves nothing of the old.
    Field(editor, 0)->clear();
    Field(editor, 1)->setText(QStringLiteral("d"));
    editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->click();
    QVERIFY(!editor->isVisible());
    const auto written = Written();
    QVERIFY(written);
    QCOMPARE(QByteArray(written->channels[0].szName), QByteArray());
    QCOMPARE(QByteArray(written->channels[1].szName, 8), QByteArray("d\0\0\0\0\0\0\0", 8));
    QCOMPARE(QByteArray(written->channels[7].szName), QByteArray("dvr 8"));
}

void tst_ChannelNameWidget::twentyChannelsKeepEdits()
{
    const int devId = AddDevice("nvr", 20);
    COrganizationswnd tree(0, nullptr);
    CChannelNameWidget* const editor = Open(tree, devId);
    auto* const previous = editor->findChild<QToolButton*>(QStringLiteral("m_btnPre"));
    auto* const next = editor->findChild<QToolButton*>(QStringLiteral("m_btnNext"));
    QVERIFY(!next->isHidden() && next->isEnabled() && !previous->isEnabled());
    Field(editor, 2)->setText(QStringLiteral("Gate"));
    next->click();
    QCOMPARE(Label(editor, 0), QStringLiteral("17"));
    QCOMPARE(Label(editor, 15), QStringLiteral("32"));
    for (int k = 0; k < 16; ++k)
        QCOMPARE(Field(editor, k)->isEnabled(), k < 4);
    QCOMPARE(Field(editor, 3)->text(), QStringLiteral("nvr 20"));
    Field(editor, 3)->setText(QString(32, QChar(0x4E2D)));
    previous->click();
    QCOMPARE(Field(editor, 2)->text(), QStringLiteral("Gate"));
    next->click();
    editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->click();
    const auto written = Written();
    QVERIFY(written);
    QCOMPARE(QByteArray(written->channels[2].szName), QByteArray("Gate"));
    // 32 characters of three bytes each.
    QCOMPARE(QByteArray(written->channels[19].szName).size(), 96);
    QCOMPARE(QByteArray(written->channels[18].szName), QByteArray("nvr 19"));
    // Disabled positions showed page one's names; they were not stored past the count.
    QCOMPARE(QByteArray(written->channels[20].szName), QByteArray("nvr 21"));
}

void tst_ChannelNameWidget::fortyChannels()
{
    const int devId = AddDevice("nvr", 40);
    COrganizationswnd tree(0, nullptr);
    CChannelNameWidget* const editor = Open(tree, devId);
    editor->findChild<QToolButton*>(QStringLiteral("m_btnNext"))->click();
    for (int k = 0; k < 16; ++k)
        QVERIFY(Field(editor, k)->isEnabled());
    Field(editor, 15)->setText(QStringLiteral("last"));
    editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->click();
    const auto written = Written();
    QCOMPARE(QByteArray(written->channels[31].szName), QByteArray("last"));
    QCOMPARE(QByteArray(written->channels[39].szName), QByteArray("nvr 40"));
}

void tst_ChannelNameWidget::otherDevicesIgnored()
{
    const int devId = AddDevice("dvr", 8);
    const int other = AddDevice("cam", 8);
    COrganizationswnd tree(0, nullptr);
    CChannelNameWidget* const editor = Open(tree, devId);
    emit CConfigureHandle::GetInstance()->sig_RefreshChannelName(other);
    MessageBoxAnswer answers;
    emit CConfigureHandle::GetInstance()->sig_GetChannelNameResult(other, -1);
    QCOMPARE(Field(editor, 0)->text(), QStringLiteral("dvr 1"));
    QVERIFY(answers.texts.isEmpty());
    QVERIFY(editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->isEnabled());
}

void tst_ChannelNameWidget::failedRead()
{
    const int devId = AddDevice("dvr", 8);
    const int other = AddDevice("cam", 8);
    COrganizationswnd tree(0, nullptr);
    COrganizationswnd second(1, nullptr);
    CChannelNameWidget* const editor = Open(tree, devId);
    editor->hide();
    MessageBoxAnswer answers;
    QTimer::singleShot(0, this, [other] { emit CConfigureHandle::GetInstance()->sig_GetChannelNameResult(other, -1); });
    tree.Tree()->setCurrentItem(tree.DeviceItem(other));
    tree.RunMenuAction(COrganizationswnd::MENU_REFRESH_NAMES);
    // Told once: the second page's tree has no editor.
    QCOMPARE(answers.texts, QStringList{TranslateKey(QStringLiteral("Config.tip.Get param error!"))});
    // The fields still hold the first device's names: OK waits for the new ones.
    QCOMPARE(Field(editor, 0)->text(), QStringLiteral("dvr 1"));
    QVERIFY(!editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->isEnabled());
    emit CConfigureHandle::GetInstance()->sig_RefreshChannelName(other);
    QCOMPARE(Field(editor, 0)->text(), QStringLiteral("cam 1"));
    QVERIFY(editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->isEnabled());
}

void tst_ChannelNameWidget::timedOutRead()
{
    const int devId = AddDevice("dvr", 8);
    CChannelNameWidget editor(nullptr);
    editor.SetReadLimit(50);
    QCOMPARE(editor.ExecForDevice(devId, 8), int(CChannelNameWidget::READ_TIMED_OUT));
    QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("m_btnOK"))->isEnabled());
}

void tst_ChannelNameWidget::refusedWriteToldOnce()
{
    const int devId = AddDevice("dvr", 8);
    COrganizationswnd tree(0, nullptr);
    COrganizationswnd second(1, nullptr);
    // The second tree's editor belongs to the same device but did not write.
    Open(second, devId)->hide();
    CChannelNameWidget* const editor = Open(tree, devId);
    editor->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->click();
    MessageBoxAnswer answers;
    // The handler turns the refused write into its result signal.
    Inner_Msg_t request{};
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == MSG_CFG_SET_CHANNEL_NAME)
            request = message;
    }
    QCOMPARE(request.nMsgId, int(MSG_CFG_SET_CHANNEL_NAME));
    CConfigureHandle::GetInstance()->OnResponse(request, ReplyTo(request, -1));
    QCOMPARE(answers.texts, QStringList{TranslateKey(QStringLiteral("Config.tip.Set param error!"))});
    // The answer runs the box inside the call; a second refusal tells nobody.
    CConfigureHandle::GetInstance()->OnResponse(request, ReplyTo(request, -1));
    QCOMPARE(answers.texts.size(), 1);
}

QTEST_MAIN(tst_ChannelNameWidget)
#include "tst_channelnamewidget.moc"
