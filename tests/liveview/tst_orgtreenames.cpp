// The organisation tree's channel names on a throw-away store: what each channel item shows after
// a refresh, with and without a stored name block, for empty names, the remote-control channel
// and channels the block cannot name.

#include "CConfigureHandle.h"
#include "OrgTreeFixture.h"

#include <QTest>

#include <memory>

namespace {

QString Numbered(const char* key, int number)
{
    return TranslateKey(QLatin1String(key)) + QString::number(number);
}

} // namespace

class tst_OrgTreeNames : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_store = std::make_unique<OrgTreeFixture>(); }
    void cleanup()
    {
        CConfigureHandle::ReleaseInstance();
        m_store.reset();
    }
    void withoutBlock();
    void storedNames();
    void channelsPastTheBlock();
    void everyPageFollows();

private:
    void StoreNames(int devId, const QStringList& names);

    std::unique_ptr<OrgTreeFixture> m_store;
};

void tst_OrgTreeNames::StoreNames(int devId, const QStringList& names)
{
    auto block = std::make_unique<VG_CHANNELNAME_CFG>();
    for (int i = 0; i < names.size(); ++i) {
        block->channels[i].nChannel = i;
        CopyFixedText(block->channels[i].szName, names[i].toUtf8());
    }
    QCOMPARE(m_store->Store()->SetChannelNameCfg(devId, block.get()), 0);
}

void tst_OrgTreeNames::withoutBlock()
{
    // Two channels, a remote-control channel and an alarm output.
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 1, 1, 3, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    tree.slot_RefreshChannelName(devId);
    QCOMPARE(OrgTreeFixture::ChildTexts(tree.DeviceItem(devId)),
             (QStringList{Numbered("Channel", 1), Numbered("Channel", 2), TranslateKey(QStringLiteral("LiveView.RemoteControl")),
                          Numbered("LiveView.Alarm output Channel", 1)}));
    QCOMPARE(tree.DeviceItem(devId)->child(1)->toolTip(0), Numbered("Channel", 2));
}

void tst_OrgTreeNames::storedNames()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 3, 1, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    // The block's name for the remote-control channel is not shown.
    StoreNames(devId, {QStringLiteral("Gate"), QString(), QStringLiteral("Dock"), QStringLiteral("Remote")});
    tree.slot_RefreshChannelName(devId);
    QCOMPARE(OrgTreeFixture::ChildTexts(tree.DeviceItem(devId)),
             (QStringList{QStringLiteral("Gate"), Numbered("LiveView.Channel", 2), QStringLiteral("Dock"),
                          TranslateKey(QStringLiteral("LiveView.RemoteControl"))}));
}

void tst_OrgTreeNames::channelsPastTheBlock()
{
    const int devId = m_store->AddDevice("nvr", 0, {4, 66, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    QStringList names;
    for (int i = 0; i < 64; ++i)
        names << QStringLiteral("cam %1").arg(i + 1);
    StoreNames(devId, names);
    tree.slot_RefreshChannelName(devId);
    const QStringList texts = OrgTreeFixture::ChildTexts(tree.DeviceItem(devId));
    QCOMPARE(texts.size(), 66);
    QCOMPARE(texts[63], QStringLiteral("cam 64"));
    QCOMPARE(texts[64], Numbered("LiveView.Channel", 65));
    QCOMPARE(texts[65], Numbered("LiveView.Channel", 66));
}

void tst_OrgTreeNames::everyPageFollows()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 0, 0, 0, 0, 0, true});
    COrganizationswnd first(0, nullptr);
    COrganizationswnd third(2, nullptr);
    StoreNames(devId, {QStringLiteral("Gate"), QStringLiteral("Dock")});
    // The handler announces the names of a device; every tree renames its items.
    emit CConfigureHandle::GetInstance()->sig_RefreshChannelName(devId);
    for (const COrganizationswnd* tree : {&first, &third})
        QCOMPARE(OrgTreeFixture::ChildTexts(tree->DeviceItem(devId)), (QStringList{QStringLiteral("Gate"), QStringLiteral("Dock")}));
    // A device that left the store is skipped.
    emit CConfigureHandle::GetInstance()->sig_RefreshChannelName(devId + 100);
}

QTEST_MAIN(tst_OrgTreeNames)
#include "tst_orgtreenames.moc"
