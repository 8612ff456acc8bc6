/*
 * Checks a typed password by deciphering the stored one, and records a login in two places:
 * Config.ini for the next start, and the context and data store for this run. A password is
 * enciphered with its user's name and an answer with one fixed suffix, and the same text must be
 * given again to decipher it. The size checks run before the cipher in both directions.
 */
#include "LoginSession.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "PasswordCipher.h"
#include "XMLUserInfo.h"

const char* const kAnswerKey = "mokrevun";

namespace {
const QString kLogin = QStringLiteral("Login");

QString Flag(bool on)
{
    // The login's own spelling of "off"; readers compare with "true" only.
    return on ? QStringLiteral("true") : QStringLiteral("flase");
}
} // namespace

bool NamePasswordFits(const QString& name, const QString& password)
{
    // Both limits are needed because one counts characters and the other bytes: 32 characters of
    // three bytes each make 96, over the 95 allowed even with an empty name.
    return password.size() <= kPasswordMaxChars && name.toUtf8().size() + password.toUtf8().size() <= kNamePasswordMaxBytes;
}

bool AnswerFits(const QString& answer)
{
    return answer.toUtf8().size() <= kAnswerMaxBytes;
}

QString EncodeAnswer(const QString& answer)
{
    QByteArray stored;
    // An answer that is too long and a cipher failure give the same empty result, so callers must
    // test for it before storing.
    if (!AnswerFits(answer) || !EncryptPassword(answer.toUtf8(), stored, kAnswerKey))
        return QString();
    return QString::fromLatin1(stored);
}

bool CheckUserPassword(const QString& name, const QString& password, UserInfo_t* user)
{
    // An over-long entry can match nothing the store could have written.
    UserInfo_t record;
    if (!NamePasswordFits(name, password) || !XMLUserInfo::GetUser(name, record))
        return false;
    QByteArray plain;
    if (!DecryptPassword(record.pwd.toLatin1(), plain, name.toUtf8()) || QString::fromUtf8(plain) != password)
        return false;
    // Written only after the password matched, so a failed check leaves the caller's record as it
    // was.
    if (user)
        *user = record;
    return true;
}

void WriteLoginKeys(const QString& name, const QString& password, bool remember, bool autoLogin)
{
    CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    config.SetValue(kLogin, QStringLiteral("User"), name);
    QByteArray stored;
    if (remember && NamePasswordFits(name, password) && EncryptPassword(password.toUtf8(), stored, name.toUtf8()))
        config.SetValue(kLogin, QStringLiteral("PW"), QString::fromLatin1(stored));
    else
        config.Remove(kLogin, QStringLiteral("PW"));
    config.SetValue(kLogin, QStringLiteral("RemeberPW"), Flag(remember));
    config.SetValue(kLogin, QStringLiteral("AutoLogin"), Flag(autoLogin));
    config.Sync();
}

void OpenSession(const QString& name, int rights, const QMap<QString, QString>& channelRights, bool autoLogin)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->m_bAutoLogin = autoLogin;
    context->currentUser = name;
    context->m_nUserRights = rights;
    context->userChannelRights = channelRights;
    CDataCenter* store = CDataCenter::GetInstance();
    // The log tables are named after the user, so the name comes before the load.
    store->m_strUserName = name;
    store->LoadAll();
}
