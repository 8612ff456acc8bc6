#pragma once

#include "FixtureTree.h"
#include "PasswordCipher.h"

#include <QFile>

// The real program copied into a throw-away installation, with an administrator whose password
// is remembered, so it logs in by itself.
namespace ProgramInstallation {

inline QByteArray Cipher(const QByteArray& plain, const QByteArray& suffix)
{
    QByteArray text;
    EncryptPassword(plain, text, suffix);
    return text;
}

// Writes the administrator into userinfo.xml and returns the Config.ini lines of its automatic login.
inline QByteArray WriteAdministrator(const FixtureTree& tree)
{
    tree.WriteFile("Organization/userinfo.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UserInfo>\n<MaxID value=\"1\"/>\n<Users>\n"
                   "<User id=\"1\" name=\"admin\" pwd=\"" + Cipher("Gate-k33per", "admin") + "\" roleID=\"1\" right=\""
                       + Cipher("65535", "admin") + "\" desc=\"admin user\"/>\n</Users>\n</UserInfo>\n");
    return "[Login]\nAutoLogin=true\nRemeberPW=true\nUser=admin\nPW=" + Cipher("Gate-k33per", "admin") + "\n";
}

// The program file in the installation's program folder; empty when it could not be copied.
inline QString CopyProgram(const FixtureTree& tree)
{
    const QString program = tree.ProgramFolder() + "/Welo";
    return QFile::copy(qEnvironmentVariable("WELO_DIST_DIR") + "/bin/Welo", program) ? program : QString();
}

} // namespace ProgramInstallation
