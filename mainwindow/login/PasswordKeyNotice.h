#pragma once

#include <QString>

// Whether the stored passwords open with the key in use. They are enciphered under the site's
// key (Config.ini, section Security, key CipherKey); a settings file that lost that line leaves the
// default key in use, and then no password reads right and no security answer matches: the
// operator is to be told so, not that his password is wrong. The text says why, where the
// newest damaged copy of Config.ini was set aside and how to put the key back; empty when some
// stored password opens (or the store holds none). GUI thread.
QString PasswordKeyNotice(const QString& configPath);
// The text alone, naming the damaged copy when there is one.
QString PasswordKeyNoticeText(const QString& damagedCopy);
