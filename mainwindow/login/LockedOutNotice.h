#pragma once

#include <QString>

// Whether anyone can log in. A user store that could not be read is set aside and replaced by an
// empty one, so nobody can log in and the password reset has no administrator to reset. The
// notice says so, names the newest file the store was set aside as (when there is one) and
// offers the first-run wizard, which keeps that file; empty when the store holds an account.
// Runs on the GUI thread.
QString LockedOutNotice(const QString& userFilePath);
