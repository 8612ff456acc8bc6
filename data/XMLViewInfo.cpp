/*
 * Stores view groups and views as two kinds of record in one XML file, and keeps no state between
 * calls. An operation builds its own file object, opens it, finds or appends an element, and saves
 * only after a change. The helpers take the element name as a parameter, so groups and views share
 * the code for renaming, deleting, name checks and listing. Views point to their group only
 * through the text of their Groudid attribute.
 */
#include "XMLViewInfo.h"

#include "CGlobalContext.h"
#include "CountedXmlFile.h"

namespace {

const char* const kGroups = "ViewGroud";
const char* const kGroup = "Groud";
const char* const kViews = "View";
const char* const kView = "monitor";
const char* const kWindow = "Wnd";
// Groups and views share the counter, which holds the next id to hand out.
const CountedXmlLayout kLayout{"ViewInfo", {kGroups, kViews}, {kGroup, kView}, CountedXmlLayout::NextIdToGive};

CountedXmlFile ViewFile()
{
    return CountedXmlFile(CGlobalContext::GetInstance()->m_strViewFilePath, kLayout);
}

// Every operation opens the file so: the default file takes the place of a missing one.
bool Open(CountedXmlFile& file)
{
    return file.LoadOrCreate();
}

// The first element of that name directly under the root's first container of the other name.
const tinyxml2::XMLElement* FirstIn(CountedXmlFile& file, const char* container, const char* element)
{
    // The element returned belongs to the file's document, so the caller has to keep the file
    // object alive while it walks the siblings. A file that cannot be opened and a root without
    // the container both give null.
    const tinyxml2::XMLElement* holder = Open(file) ? file.Root()->FirstChildElement(container) : nullptr;
    return holder ? holder->FirstChildElement(element) : nullptr;
}

void Rename(const char* element, const QString& id, const QString& name)
{
    CountedXmlFile file = ViewFile();
    // The element name tells groups from views in the search. When nothing is found the function
    // returns before Save, so an unknown id does not cause a rewrite.
    tinyxml2::XMLElement* found = Open(file) ? file.Find(element, "id", id) : nullptr;
    if (!found)
        return;
    found->SetAttribute("Name", name.toUtf8().constData());
    file.Save();
}

void Delete(const char* element, const QString& id)
{
    CountedXmlFile file = ViewFile();
    tinyxml2::XMLElement* found = Open(file) ? file.Find(element, "id", id) : nullptr;
    if (!found)
        return;
    // tinyxml2 removes a node through its parent and frees everything below it, so a deleted view
    // takes its windows along. The pointer must not be used after this.
    found->Parent()->DeleteChild(found);
    file.Save();
}

bool NameExists(const char* element, const QString& name)
{
    CountedXmlFile file = ViewFile();
    // A file that cannot be opened also gives false, the same answer as a name that is not there.
    return Open(file) && file.Find(element, "Name", name);
}

// Id -> name of the elements directly in the first container, those whose filter attribute
// has the value when a filter is given.
void ListIdsAndNames(const char* container, const char* element, const char* filter, const QString& value,
                     QMap<QString, QString>& found)
{
    CountedXmlFile file = ViewFile();
    // Adds to the caller's map without clearing it, and a repeated id keeps the name read last.
    // The filter compares text, not numbers: a view whose attribute is "03" is not listed for the
    // value "3".
    for (const tinyxml2::XMLElement* e = FirstIn(file, container, element); e; e = e->NextSiblingElement(element)) {
        if (!filter || AttributeText(e, filter) == value)
            found.insert(AttributeText(e, "id"), AttributeText(e, "Name"));
    }
}

void SetText(tinyxml2::XMLElement* element, const char* name, const QString& value)
{
    element->SetAttribute(name, value.toUtf8().constData());
}

} // namespace

void XMLViewInfo::CreateDefault()
{
    CountedXmlFile::WriteDefault(CGlobalContext::GetInstance()->m_strViewFilePath, kLayout);
}

void XMLViewInfo::AddGroup(const QString& name)
{
    CountedXmlFile file = ViewFile();
    if (!Open(file))
        return;
    tinyxml2::XMLElement* group = file.AppendRecord(kGroups, kGroup);
    SetText(group, "Name", name);
    file.Save();
}

void XMLViewInfo::RenameGroup(const QString& id, const QString& name)
{
    Rename(kGroup, id, name);
}

void XMLViewInfo::DeleteGroup(const QString& id)
{
    // The views keep their Groudid, so GetViewsOfGroup still lists them under the deleted group's
    // id.
    Delete(kGroup, id);
}

bool XMLViewInfo::GroupNameExists(const QString& name)
{
    return NameExists(kGroup, name);
}

void XMLViewInfo::AddView(const VIEWINFO& view)
{
    CountedXmlFile file = ViewFile();
    if (!Open(file))
        return;
    tinyxml2::XMLElement* monitor = file.AppendRecord(kViews, kView);
    SetText(monitor, "Groudid", view.Groudid);
    SetText(monitor, "ScreenNumber", view.ScreenNumber);
    SetText(monitor, "Name", view.Name);
    for (const VIEWWNDINFO& window : view.WndList) {
        // Windows become children of the view's element in list order, which is the order GetView
        // reads them back in.
        tinyxml2::XMLElement* wnd = monitor->InsertNewChildElement(kWindow);
        SetText(wnd, "WndNo", window.WndNo);
        SetText(wnd, "RealPlayType", window.RealPlayType);
        SetText(wnd, "DevID", window.DevID);
        SetText(wnd, "ChannelNo", window.ChannelNo);
        SetText(wnd, "PlayStatus", window.PlayStatus);
        SetText(wnd, "ShowType", window.ShowType);
        SetText(wnd, "NerverFocus", window.NerverFocus);
    }
    file.Save();
}

void XMLViewInfo::RenameView(const QString& id, const QString& name)
{
    Rename(kView, id, name);
}

void XMLViewInfo::DeleteView(const QString& id)
{
    Delete(kView, id);
}

bool XMLViewInfo::ViewNameExists(const QString& name)
{
    return NameExists(kView, name);
}

void XMLViewInfo::GetGroups(QMap<QString, QString>& groups)
{
    ListIdsAndNames(kGroups, kGroup, nullptr, QString(), groups);
}

void XMLViewInfo::GetViewsOfGroup(const QString& groupId, QMap<QString, QString>& views)
{
    ListIdsAndNames(kViews, kView, "Groudid", groupId, views);
}

void XMLViewInfo::GetView(const QString& id, VIEWINFO& view)
{
    CountedXmlFile file = ViewFile();
    const tinyxml2::XMLElement* monitor = FirstIn(file, kViews, kView);
    while (monitor && AttributeText(monitor, "id") != id)
        monitor = monitor->NextSiblingElement(kView);
    if (!monitor)
        return;
    view.id = AttributeText(monitor, "id");
    view.Groudid = AttributeText(monitor, "Groudid");
    view.ScreenNumber = AttributeText(monitor, "ScreenNumber");
    view.Name = AttributeText(monitor, "Name");
    // Windows are appended, so a record that already holds some keeps them in front of these. A
    // caller that wants this view's windows alone passes an empty list.
    for (const tinyxml2::XMLElement* wnd = monitor->FirstChildElement(kWindow); wnd;
         wnd = wnd->NextSiblingElement(kWindow)) {
        // The values fill the window record by position and all are text, so the compiler would
        // accept a swapped pair. Their order has to follow the fields of the struct.
        view.WndList.append({AttributeText(wnd, "WndNo"), AttributeText(wnd, "RealPlayType"),
                             AttributeText(wnd, "DevID"), AttributeText(wnd, "ChannelNo"),
                             AttributeText(wnd, "PlayStatus"), AttributeText(wnd, "ShowType"),
                             AttributeText(wnd, "NerverFocus")});
    }
}

int XMLViewInfo::HighestDeviceId()
{
    CountedXmlFile file = ViewFile();
    // Load is used here instead of Open, so that asking for the number does not put a default file
    // in place of a missing one.
    return file.Load() ? file.HighestLeadingNumber(kWindow, "DevID") : 0;
}
