#pragma once

#include <QMap>
#include <QString>

// What the login, the first-run wizard and the password reset share: the limits that keep every
// enciphered text readable again, the password check against the user store, and what a
// successful login leaves behind. GUI thread only.

// Password fields take at most this many characters.
constexpr int kPasswordMaxChars = 32;
// A user name and its password together, in UTF-8 bytes: the most a stored text deciphers to.
constexpr int kNamePasswordMaxBytes = 95;
// A security answer, in UTF-8 bytes.
constexpr int kAnswerMaxBytes = 64;
// The suffix the security answers are enciphered with.
extern const char* const kAnswerKey;

bool NamePasswordFits(const QString& name, const QString& password);
bool AnswerFits(const QString& answer);
// The stored form of a security answer; empty when it does not fit.
QString EncodeAnswer(const QString& answer);

struct UserInfo_t;
// True when the user exists and the password, as typed, is the one the store deciphers; the
// user's record then goes to `user` when one is given. One reading of the user file.
bool CheckUserPassword(const QString& name, const QString& password, UserInfo_t* user = nullptr);

// Config.ini Login/User, PW, RemeberPW and AutoLogin after a successful login. The password is
// kept (enciphered with the name) only while it is to be remembered.
void WriteLoginKeys(const QString& name, const QString& password, bool remember, bool autoLogin);

// The context's user, rights and channel rights, then the data store loaded for that user.
void OpenSession(const QString& name, int rights, const QMap<QString, QString>& channelRights, bool autoLogin);
