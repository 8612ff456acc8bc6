#pragma once

#include <QStringList>

class CIniFile;
class QString;

// The settings a new organisation folder starts with. They also stand in for those a damaged
// Config.ini lost: without them the texts show as raw keys, the client has no skin, logs are
// deleted at once (kept 0 days), pictures land in the current folder and a new device is offered
// no port or user name.
// Writes each of them that the file lacks; what the file holds is kept as it is. True when any
// was lacking; `added` then gets each as "Group/Key".
bool AddMissingConfigDefaults(CIniFile& file, QStringList* added = nullptr);

// Writes a new Config.ini at the path: the defaults with the first-run wizard to come. False
// when it could not be written.
bool WriteFirstRunConfig(const QString& path);
