#pragma once

#include <QString>

// Whether the stored passwords open with the key in use. They are enciphered under the site's
// key (Config.ini, section Security, key CipherKey); a settings file that lost that line leaves the
// default key in use, and then no password reads right and no security answer matches: the
// operator is to be told so, not that his password is wrong. The text says why (the key missing
// or damaged, or several key lines of which none opens them), names the newest damaged copy of
// Config.ini where one was set aside with a key line in it, and says how to put the key back;
// empty when some stored password opens (or the store holds none). GUI thread.
QString PasswordKeyNotice(const QString& configPath);
// The text alone: the damaged copy named when there is one, the number of differing key lines
// when there are several.
QString PasswordKeyNoticeText(const QString& damagedCopy, int keyLines = 1);

// Config.ini may hold several differing CipherKey lines in its Security section, of which the
// settings reader takes one, maybe not the one the passwords were stored under. Where exactly
// one of them opens the stored passwords, it is taken into use and written as the only one, so
// that the next write of the file keeps it, and the defaults the file lacks are added. A file
// where none opens them is left as it is. GUI thread, with the context made and before the
// login.
struct SiteKeyChoice
{
    int lines = 0; // the differing key lines found
    int kept = 0;  // the line taken, counted from 1 in the file; 0 when none was
};
SiteKeyChoice ChooseSiteKey(const QString& configPath);
// What the operator is told of a choice made; empty when there was none to make.
QString SiteKeyChoiceNotice(const SiteKeyChoice& choice);
