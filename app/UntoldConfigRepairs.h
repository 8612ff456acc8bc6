#pragma once

#include "ConfigFileRepair.h"

#include <QList>
#include <QString>

// What start-up did to Config.ini (set it aside, took another skin) is told once the main window
// shows to a user who logged in, and only then forgotten: a start whose login fails (the site's
// key lost with the damage, say) keeps it for the next one. The repairs wait in a small file
// beside Config.ini, "ConfigRepairs.json"; those of this run that file could not take (a full
// disk, a folder that cannot be written) are held in memory and told all the same, this run.
// GUI thread, at start-up.
class UntoldConfigRepairs
{
public:
    explicit UntoldConfigRepairs(const QString& orgFolder);

    // Keeps a repair that has something to tell; others are not kept. False when the file could
    // not take it (logged): it is then told in this run only.
    bool Keep(const ConfigRepair& repair);
    // Those kept, oldest first: the file's, then this run's that it could not take. A file that
    // cannot be read is said in the log and counts as none.
    QList<ConfigRepair> All() const;
    // They have been told.
    void Forget();

    QString FilePath() const { return m_path; }

private:
    QList<ConfigRepair> FromFile() const;

    QString m_path;
    QList<ConfigRepair> m_notInFile;
};
