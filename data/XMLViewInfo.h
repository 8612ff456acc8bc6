#pragma once

#include "VIEWINFO.h"

#include <QMap>
#include <QString>

// viewinfo.xml: the view groups and the saved views. Nothing is kept between calls; each
// operation reads the file at the context's view file path and writes it back when it changed.
// Groups and views draw their ids from one counter, so no two share an id.
class XMLViewInfo
{
public:
    static void CreateDefault();

    static void AddGroup(const QString& name);
    static void RenameGroup(const QString& id, const QString& name);
    // The group's views stay in the file.
    static void DeleteGroup(const QString& id);
    static bool GroupNameExists(const QString& name);

    // The record's own id is not used: the view gets the next id.
    static void AddView(const VIEWINFO& view);
    static void RenameView(const QString& id, const QString& name);
    static void DeleteView(const QString& id);
    static bool ViewNameExists(const QString& name);

    // Id -> name of every group.
    static void GetGroups(QMap<QString, QString>& groups);
    // Id -> name of every view of the group.
    static void GetViewsOfGroup(const QString& groupId, QMap<QString, QString>& views);
    // Fills the record and appends the view's windows to its list; leaves it as it was when
    // no view has the id.
    static void GetView(const QString& id, VIEWINFO& view);
    // The highest device id a window of a saved view opens; 0 when none (or no readable file).
    static int HighestDeviceId();
};
