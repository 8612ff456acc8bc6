// One local login against a userinfo.xml of 1,000 users: the password check with the user's
// rights and channel rights, and the whole login typed into the dialog (which also loads the
// data store). Prints the median and the slowest of the runs.

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CLogin.h"
#include "FixtureTree.h"
#include "HeapSettings.h"
#include "LoginSession.h"
#include "PasswordCipher.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int kUsers = 1000;
constexpr int kRuns = 25;

QString Cipher(const QString& plain, const QString& suffix)
{
    QByteArray text;
    EncryptPassword(plain.toUtf8(), text, suffix.toUtf8());
    return QString::fromLatin1(text);
}

// The users as the users page writes them, each with a few channel rights; written in one go.
void WriteUsers(const FixtureTree& tree)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UserInfo>\n<MaxID value=\"" +
                     QByteArray::number(kUsers) + "\"/>\n<Users>\n";
    for (int i = 1; i <= kUsers; ++i) {
        const QString name = QStringLiteral("user%1").arg(i);
        xml += "<User id=\"" + QByteArray::number(i) + "\" name=\"" + name.toUtf8() + "\" pwd=\"" +
               Cipher(QStringLiteral("Pass-%1").arg(i), name).toLatin1() + "\" roleID=\"2\" right=\"" +
               EncodeMenuRights(0x8001, name).toLatin1() + "\" desc=\"bench user\">" +
               "<chnl id=\"1:0\" right=\"3\"/><chnl id=\"1:1\" right=\"1\"/></User>\n";
    }
    xml += "</Users>\n</UserInfo>\n";
    tree.WriteFile(QStringLiteral("Organization/userinfo.xml"), xml);
}

void Print(const char* what, const std::vector<double>& ms)
{
    std::printf("%s: median %.2f ms, max %.2f ms (%d runs, %d users)\n", what, Median(ms),
                *std::max_element(ms.begin(), ms.end()), int(ms.size()), kUsers);
}

} // namespace

int main(int argc, char** argv)
{
    // As the client runs.
    LimitFreedHeapMemoryKept();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FixtureTree tree;
    tree.WriteEmptyOrganisation();
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    WriteUsers(tree);
    // The last user is the furthest down the file.
    const QString name = QStringLiteral("user%1").arg(kUsers);
    const QString password = QStringLiteral("Pass-%1").arg(kUsers);
    if (!CheckUserPassword(name, password)) {
        std::fprintf(stderr, "the generated user store does not admit its own user\n");
        return 1;
    }

    std::vector<double> checks;
    for (int run = 0; run < kRuns; ++run) {
        const BenchClock::time_point start = BenchClock::now();
        UserInfo_t user;
        const bool admitted = CheckUserPassword(name, password, &user);
        const int rights = DecodeMenuRights(user.right, name);
        checks.push_back(MillisecondsSince(start));
        if (!admitted || rights != 0x8001 || user.chnl.size() != 2)
            return 1;
    }
    Print("password, rights and channel rights", checks);

    std::vector<double> logins;
    for (int run = 0; run < kRuns; ++run) {
        CLogin login;
        login.findChild<QLineEdit*>(QStringLiteral("lineUserName"))->setText(name);
        login.findChild<QLineEdit*>(QStringLiteral("linePassword"))->setText(password);
        const BenchClock::time_point start = BenchClock::now();
        login.findChild<QPushButton*>(QStringLiteral("butLogin"))->click();
        logins.push_back(MillisecondsSince(start));
        if (login.result() != QDialog::Accepted)
            return 1;
        CDataCenter::ReleaseInstance();
    }
    Print("whole login with the data store loaded", logins);
    PrintGoalBelow("login_max", *std::max_element(logins.begin(), logins.end()), "ms", 100);
    return 0;
}
