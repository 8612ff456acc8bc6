/*
 * Supplies the made-up contents behind the shots: two filled trees, a plain dialog form, and a
 * small set of groups and devices as XML. The tree functions take their icons from CGlobalContext,
 * so its images have to be loaded first. The XML and LogInSampleDevices belong together: the store
 * must have loaded the data before its devices can be marked and named, and the device ID used
 * there is one the XML defines.
 */
#include "GallerySamples.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "TreeItemRoles.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The new item belongs to its parent. An icon that cannot be found leaves the item with text
// alone.
QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int kind, int iconKind, int iconState)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setData(0, TREE_KIND_ROLE, kind);
    if (const QIcon* icon = CGlobalContext::GetInstance()->GetTreeIcon(iconKind, iconState))
        item->setIcon(0, *icon);
    return item;
}

// Names count from 1 but liveChannel counts from 0: with a count of 4 and liveChannel 1, Channel2
// gets icon state 0 and the other three get state 1. An index outside the range leaves no channel
// live.
void AddChannels(QTreeWidgetItem* device, int count, int liveChannel)
{
    for (int i = 0; i < count; ++i)
        AddNode(device, QStringLiteral("Channel%1").arg(i + 1), TREE_NODE_CHANNEL, 2, i == liveChannel ? 0 : 1);
}

} // namespace

void FillSampleDeviceTree(QTreeWidget* tree)
{
    // The root is made by hand because AddNode hangs items under another item, not under the tree.
    // It also carries no TREE_KIND_ROLE, unlike the nodes below it.
    auto* root = new QTreeWidgetItem(tree);
    root->setText(0, QStringLiteral("Headquarters"));
    root->setIcon(0, *CGlobalContext::GetInstance()->GetTreeIcon(0, 0));

    QTreeWidgetItem* lobby = AddNode(root, QStringLiteral("Lobby"), TREE_NODE_ORG, 0, 0);
    QTreeWidgetItem* nvr = AddNode(lobby, QStringLiteral("NVR Lobby"), TREE_NODE_DEVICE, 1, 0);
    AddChannels(nvr, 4, 1);
    AddNode(lobby, QStringLiteral("Entrance dome"), TREE_NODE_DEVICE, 3, 2);
    QTreeWidgetItem* yard = AddNode(root, QStringLiteral("Yard"), TREE_NODE_ORG, 0, 0);
    AddNode(yard, QStringLiteral("Gate camera"), TREE_NODE_DEVICE, 3, 0);
    AddNode(yard, QStringLiteral("Loading bay"), TREE_NODE_DEVICE, 3, 3);
    QTreeWidgetItem* dvr = AddNode(yard, QStringLiteral("DVR Warehouse"), TREE_NODE_DEVICE, 1, 1);
    AddNode(dvr, QStringLiteral("Door contact"), TREE_NODE_ALARM, 4, 0);
    AddNode(dvr, QStringLiteral("Siren"), TREE_NODE_ALARM, 4, 1);
    AddNode(root, QStringLiteral("Parking camera"), TREE_NODE_DEVICE, 3, 1);
    // Expands the items present at this moment, so it comes after the last node.
    tree->expandAll();
    // Child 1 of the recorder is Channel2, the one AddChannels gave the live icon.
    tree->setCurrentItem(nvr->child(1));
}

void FillSampleUserTree(QTreeWidget* tree)
{
    // The users page's icons: the first of three slices for the dark skin, the third for the light.
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString skin = context->m_strSkinPath;
    // Slices are counted from 0, so the third one is index 2.
    const int slice = context->m_nStyle == 1 ? 0 : 2;
    const QIcon roleIcon(context->GetHSlicePixmap(skin + QStringLiteral("/User/TreeRole.png"), 3, slice));
    const QIcon userIcon(context->GetHSlicePixmap(skin + QStringLiteral("/User/TreeUser.png"), 3, slice));
    const struct
    {
        const char* role;
        QStringList users;
    } roles[] = {
        {"Administrators", {QStringLiteral("admin")}},
        {"Operators", {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("night shift")}},
        {"Guests", {QStringLiteral("visitor")}},
    };
    for (const auto& role : roles) {
        auto* roleItem = new QTreeWidgetItem(tree);
        roleItem->setText(0, QLatin1String(role.role));
        roleItem->setIcon(0, roleIcon);
        for (const QString& user : role.users) {
            auto* userItem = new QTreeWidgetItem(roleItem);
            userItem->setText(0, user);
            userItem->setIcon(0, userIcon);
        }
    }
    tree->expandAll();
    // Selects alice, the first user under Operators. The index counts from the top of the tree, so
    // the tree has to be empty when the function starts.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
}

// The fields are created without a parent; the layouts hand them to the dialog, so the caller has
// only the dialog to delete.
QWidget* MakeSampleDialogForm()
{
    auto* form = new QDialog;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto* fields = new QFormLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    fields->addRow(QStringLiteral("Device name"), new QLineEdit(QStringLiteral("NVR Lobby")));
    fields->addRow(QStringLiteral("Address"), new QLineEdit(QStringLiteral("127.0.0.1")));
    auto* port = new QSpinBox;
    port->setRange(1, 65535);
    port->setValue(34567);
    fields->addRow(QStringLiteral("Port"), port);
    auto* group = new QComboBox;
    group->addItems({QStringLiteral("Lobby"), QStringLiteral("Yard")});
    fields->addRow(QStringLiteral("Group"), group);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("btnOk"));
    buttons->addWidget(ok);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    return form;
}

// Devices point to their group by OrgID, which must match the ID of an Org element: 10 and 11 sit
// in Lobby (1), 12 and 13 in Yard (2). Both groups are nested inside Headquarters, whose ID 0 they
// also give as their OrgID.
QByteArray SampleDataFile()
{
    const auto device = [](int id, int org, const char* name, int type, int channels, int alarms) {
        return QByteArray("<Device ID=\"") + QByteArray::number(id) + "\" bIp=\"0\" MAC=\"\" DevName=\"" + name +
               "\" Adress=\"127.0.0." + QByteArray::number(id) +
               "\" Port=\"34567\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"" + QByteArray::number(channels) +
               "\" DigitChannel=\"0\" AlarmChannel=\"" + QByteArray::number(alarms) + "\" DevFac=\"0\" DevType=\"" +
               QByteArray::number(type) + "\" OrgID=\"" + QByteArray::number(org) + "\"/>\n";
    };
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"40\"/>\n<OrgInfo>\n") +
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Headquarters\" OrgType=\"0\">"
           "<Org ID=\"1\" OrgID=\"0\" OrgName=\"Lobby\" OrgType=\"0\"></Org>"
           "<Org ID=\"2\" OrgID=\"0\" OrgName=\"Yard\" OrgType=\"0\"></Org></Org>\n</OrgInfo>\n<DeviceInfo>\n" +
           device(10, 1, "NVR Lobby", 4, 4, 2) + device(11, 1, "Entrance dome", 2, 1, 1) +
           device(12, 2, "Gate camera", 2, 1, 0) + device(13, 2, "DVR Warehouse", 1, 2, 2) + "</DeviceInfo>\n";
}

void LogInSampleDevices()
{
    CDataCenter* store = CDataCenter::GetInstance();
    // Walks the store until it returns no further device. No connection is made; the handle is
    // merely set to a value other than zero.
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        device->LoginHandle = 1;
    // Zeroed first, so entries beyond the four names below stay empty.
    VG_CHANNELNAME_CFG names{};
    const char* const texts[] = {"Reception", "Lifts", "Stairs", "Car park"};
    for (int i = 0; i < 4; ++i)
        CopyFixedText(names.channels[i].szName, texts[i]);
    // 10 is NVR Lobby in SampleDataFile, which has exactly four channels, one for each text.
    store->SetChannelNameCfg(10, &names);
}
