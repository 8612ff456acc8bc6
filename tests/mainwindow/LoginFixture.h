/*
 * Sets up the process-wide state that a login test runs on and reads back what the code under test
 * left in the tree. The constructor fills the tree and then creates the context on it; the
 * destructor releases the store and the context again. Both are reached through static instance
 * calls, so two fixtures must not be alive at once.
 */
#pragma once

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "FixtureTree.h"
#include "PasswordCipher.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

#include <QMap>
#include <QString>

// A throw-away installation for the login dialogs: an organisation folder with a root-only data
// file, the given Config.ini and the context pointed at it. Users are added through the store.
class LoginFixture
{
public:
    explicit LoginFixture(const QByteArray& config = QByteArray())
    {
        m_tree.WriteEmptyOrganisation();
        // The given text follows the System group, so any keys in it before its first group header
        // belong to System.
        m_tree.WriteConfig("[System]\nLanguage=English\n" + config);
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    }
    ~LoginFixture()
    {
        // The store goes before the context. m_tree is destroyed after this body, so its folder
        // object outlives both.
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    const FixtureTree& Tree() const { return m_tree; }
    QString OrgFile(const QString& name) const { return m_tree.OrgFolder() + QLatin1Char('/') + name; }
    QByteArray Config() const { return m_tree.ReadFile(QStringLiteral("Organization/Config.ini")); }
    QString Key(const QString& group, const QString& key) const
    {
        return CIniFile(OrgFile(QStringLiteral("Config.ini"))).Text(group, key);
    }
    bool HasKey(const QString& group, const QString& key) const
    {
        return CIniFile(OrgFile(QStringLiteral("Config.ini"))).Contains(group, key);
    }

    // The data store has read the organisation folder's device file.
    static bool StoreLoaded()
    {
        ORGINFO root{};
        return CDataCenter::GetInstance()->GetOrg(0, &root) == 0;
    }

    static QString Cipher(const QString& plain, const QString& suffix)
    {
        QByteArray text;
        EncryptPassword(plain.toUtf8(), text, suffix.toUtf8());
        return QString::fromLatin1(text);
    }
    static QString Decipher(const QString& stored, const QString& suffix)
    {
        QByteArray plain;
        // A failed decryption gives a null QString.
        return DecryptPassword(stored.toLatin1(), plain, suffix.toUtf8()) ? QString::fromUtf8(plain) : QString();
    }

    static void AddUser(const QString& name, const QString& password, int roleId, int rights,
                        const QMap<QString, QString>& channels = {})
    {
        UserInfo_t user;
        user.name = name;
        // The user name is the suffix for both the password and the rights, so Decipher() needs
        // that same name to read the password back.
        user.pwd = Cipher(password, name);
        user.roleID = roleId;
        user.right = EncodeMenuRights(rights, name);
        user.desc = name + QStringLiteral(" user");
        user.chnl = channels;
        XMLUserInfo::AddUser(user);
    }

private:
    FixtureTree m_tree;
};
