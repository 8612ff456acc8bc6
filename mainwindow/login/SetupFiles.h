#pragma once

#include <QString>

// Before the first-run wizard writes a new user, role or view file, an existing one that holds
// records is renamed "<name>.before-setup-<time>", so an earlier set-up's accounts and views
// survive. A file without records is left to be replaced; one that cannot be read is set aside
// by the loader as "<name>.corrupt-<time>". False only when a file with records could not be
// renamed, and must not be written over.
bool SetAsideFileWithRecords(const QString& path);
