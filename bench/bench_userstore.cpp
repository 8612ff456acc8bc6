// User-store figures: each call reads and writes the whole userinfo.xml, so the cost of adding
// users grows with the file; listing walks the users of a role in id order.

#include "BenchTiming.h"
#include "CGlobalContext.h"
#include "FixtureTree.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kUsers = 500;
constexpr int kListRuns = 20;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    FixtureTree tree;
    tree.WriteConfig("[System]\nLanguage=English\n");
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    XMLUserInfo::CreateDefault();

    const BenchClock::time_point addStart = BenchClock::now();
    for (int i = 0; i < kUsers; ++i) {
        UserInfo_t user;
        user.name = QStringLiteral("user%1").arg(i);
        user.pwd = EncodeMenuRights(i, user.name); // any enciphered text of the stored length
        user.roleID = 1 + i % 2;
        user.right = EncodeMenuRights(0x8000, user.name);
        user.desc = QStringLiteral("bench user");
        user.chnl = {{QStringLiteral("1:0"), QStringLiteral("3")}, {QStringLiteral("1:1"), QStringLiteral("1")}};
        XMLUserInfo::AddUser(user);
    }
    const double addMs = MillisecondsSince(addStart);

    QMap<QString, QString> listed;
    const BenchClock::time_point listStart = BenchClock::now();
    for (int run = 0; run < kListRuns; ++run) {
        listed.clear();
        XMLUserInfo::GetUserList(listed, QStringLiteral("1"));
    }
    const double listMs = MillisecondsSince(listStart) / kListRuns;

    std::printf("AddUser x %d: %.1f ms in all, %.3f ms per call on average (file of %lld bytes at the end)\n", kUsers,
                addMs, addMs / kUsers,
                static_cast<long long>(tree.ReadFile(QStringLiteral("Organization/userinfo.xml")).size()));
    std::printf("GetUserList over %d users (%lld of the role listed): %.3f ms per call (mean of %d)\n", kUsers,
                static_cast<long long>(listed.size()), listMs, kListRuns);
    CGlobalContext::ReleaseInstance();
    return 0;
}
