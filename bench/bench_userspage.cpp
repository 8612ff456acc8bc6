// Users page figures: RefreshTree over 50 roles and 1,000 users, and opening a user for editing
// (its five channel-rights trees loaded) over 200 devices of 32 channels each.

#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "PasswordCipher.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Stages a temporary organisation with 200 devices and a large set of roles and users, then times
// two operations of one CUsersWidget. The order matters: the context comes first, then the data
// centre loads the devices, then the accounts are added, and only then is the page built. Just the
// first role and the first user carry channel rights, so the refresh figure reflects the number of
// accounts and the editing figure the 6,400 channels. Both are medians of five rounds on the same
// page.
constexpr int kRoles = 50;
constexpr int kUsers = 1000;
constexpr int kDevices = 200;
constexpr int kChannels = 32;
constexpr int kRounds = 5;

// Devices get the ids 100 to 299. The d / 250 and d % 250 + 1 parts keep every address distinct
// and its last part between 1 and 250. OrgID is d % 4, which puts 50 devices in each of the four
// organisations.
QByteArray DataFile()
{
    QByteArray rows;
    for (int d = 0; d < kDevices; ++d) {
        const QByteArray id = QByteArray::number(100 + d);
        rows += "<Device ID=\"" + id + "\" bIp=\"0\" MAC=\"\" DevName=\"Recorder " + id + "\" Adress=\"10.0." +
                QByteArray::number(d / 250) + "." + QByteArray::number(d % 250 + 1) +
                "\" Port=\"9000\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"" + QByteArray::number(kChannels) +
                "\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"1\" OrgID=\"" +
                QByteArray::number(d % 4) + "\"/>\n";
    }
    // North, South and East are nested inside Root. The GlobalID of 400 lies above the highest
    // device id, 299.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"400\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\">\n"
           "<Org ID=\"1\" OrgID=\"0\" OrgName=\"North\" OrgType=\"0\"/>\n"
           "<Org ID=\"2\" OrgID=\"0\" OrgName=\"South\" OrgType=\"0\"/>\n"
           "<Org ID=\"3\" OrgID=\"0\" OrgName=\"East\" OrgType=\"0\"/>\n</Org>\n</OrgInfo>\n<DeviceInfo>\n" +
           rows + "</DeviceInfo>\n";
}

// Every channel of every device, each with all five kinds: the trees offer and check them all.
QMap<QString, QString> EveryChannel()
{
    // Keys run from "100:0" to "299:31", 6,400 in all. The value 31 is binary 11111, one bit for
    // each of the five kinds.
    QMap<QString, QString> rights;
    for (int d = 0; d < kDevices; ++d) {
        for (int c = 0; c < kChannels; ++c)
            rights.insert(QStringLiteral("%1:%2").arg(100 + d).arg(c), QStringLiteral("31"));
    }
    return rights;
}

// Builds the large channel map once and gives it to role0 and user0 alone; the others get an empty
// map, which keeps the rest of the staged data small.
void StageAccounts()
{
    const QMap<QString, QString> channels = EveryChannel();
    for (int r = 0; r < kRoles; ++r) {
        RoleInfo_t role;
        role.name = QStringLiteral("role%1").arg(r);
        // The name goes into the encoding, so it has to be set before this call.
        role.right = EncodeMenuRights(0xC1FF, role.name);
        role.chnl = r == 0 ? channels : QMap<QString, QString>{};
        XMLRoleInfo::AddRole(role);
    }
    for (int u = 0; u < kUsers; ++u) {
        UserInfo_t user;
        user.name = QStringLiteral("user%1").arg(u);
        QByteArray pwd;
        // Takes the user name as well, so every user needs an encryption of their own and the
        // result cannot be shared between them.
        EncryptPassword(QByteArrayLiteral("bench.Pass1"), pwd, user.name.toUtf8());
        user.pwd = QString::fromLatin1(pwd);
        // Role ids are taken to count from 1: user0 gets 1, user49 gets 50 and user50 gets 1
        // again, which makes 20 users a role.
        user.roleID = u % kRoles + 1;
        user.right = EncodeMenuRights(0xC000, user.name);
        user.chnl = u == 0 ? channels : QMap<QString, QString>{};
        XMLUserInfo::AddUser(user);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataFile()));
    CDataCenter::GetInstance()->LoadAll();
    // Has to precede the page and its refreshes, which are meant to find all accounts in place.
    StageAccounts();

    CUsersWidget page;
    page.resize(965, 662);
    std::vector<double> refresh_ms;
    // The page is kept between rounds, so from the second round on a refresh starts from a tree
    // that is already filled.
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        page.RefreshTree();
        refresh_ms.push_back(MillisecondsSince(start));
    }

    // user0, of role0, which grants every channel: five trees of 6,400 channels each.
    const QTreeWidgetItem* user = page.UsersTree()->findItems(QStringLiteral("user0"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    std::vector<double> open_ms;
    // If user0 is not in the tree the loop is skipped, and main returns 1.
    for (int round = 0; round < kRounds && user; ++round) {
        // The same item pointer serves every round, so nothing in this loop may rebuild the users
        // tree. Selecting the item stays outside the timed part.
        page.UsersTree()->setCurrentItem(const_cast<QTreeWidgetItem*>(user));
        const auto start = BenchClock::now();
        page.Updatewidgetedit();
        open_ms.push_back(MillisecondsSince(start));
        // Also untimed, so that the samples hold only the opening for editing.
        page.Updatewidget();
    }
    std::printf("RefreshTree, %d roles and %d users: median %.1f ms over %d rounds\n", kRoles, kUsers,
                Median(refresh_ms), kRounds);
    std::printf("open a user for editing, %d devices x %d channels in five trees: median %.1f ms over %d rounds\n",
                kDevices, kChannels, Median(open_ms), kRounds);
    return user ? 0 : 1;
}
