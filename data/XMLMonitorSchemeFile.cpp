// Reading and writing MonitorScheme.xml.
#include "XMLMonitorScheme.h"
#include "XmlFile.h"
#include "XmlValues.h"

#include <tinyxml2.h>

#include <algorithm>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Reads required attributes in turn and remembers the first that is missing.
class RequiredAttributes
{
public:
    // The element is kept by reference, so it must outlive this object; the chains below end while
    // the element's document is still alive.
    explicit RequiredAttributes(const XMLElement& element)
        : m_element(element)
    {
    }

    // Returns the object itself so that calls can be chained. Once one attribute has failed, the
    // later calls do nothing and leave their outputs as the caller set them, so Missing() names
    // the first failure and not the last.
    RequiredAttributes& Number(const char* name, int& value)
    {
        if (!m_missing && !QueryXmlDecimal(&m_element, name, value))
            m_missing = name;
        return *this;
    }

    RequiredAttributes& Text(const char* name, const char*& value)
    {
        // The assignment in the condition is intended: Attribute gives null for an absent
        // attribute. The text it points to belongs to the document and must be copied before the
        // document goes.
        if (!m_missing && !(value = m_element.Attribute(name)))
            m_missing = name;
        return *this;
    }

    const char* Missing() const { return m_missing; }

private:
    const XMLElement& m_element;
    // Points to the name the caller passed. The callers pass string literals, so the name can
    // travel up to Load after this object is gone.
    const char* m_missing = nullptr;
};

// Calls each for the direct children of that name in document order and stops at the first that
// reports a missing attribute. The nested readers hand that name upward, so one missing attribute
// in a Channel ends the whole load.
template <typename Each>
const char* ForEachChild(const XMLElement& parent, const char* name, const Each& each)
{
    for (const XMLElement* child = parent.FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        if (const char* missing = each(*child))
            return missing;
    }
    return nullptr;
}

// A missing wndNO stops the load, but a number that fits no slot only skips the window with its
// channels. For example, 1 goes to slot 0 and 64 to slot 63, while 65 asks for index 64 and gets
// null.
const char* ReadWindow(const XMLElement& element, XMLTask& task)
{
    int wndNO = 0;
    if (const char* missing = RequiredAttributes(element).Number("wndNO", wndNO).Missing())
        return missing;
    // Windows are numbered from 1; a number outside 1 to 64 names no slot of the task.
    XMLWindow* window = wndNO >= 1 ? task.GetWindow(wndNO - 1) : nullptr;
    if (!window)
        return nullptr;
    return ForEachChild(element, "Channel", [window](const XMLElement& channel) -> const char* {
        int id = 0;
        int no = 0;
        int subStream = 0;
        int timeSpan = 0;
        int presetPos = 0;
        RequiredAttributes attributes(channel);
        attributes.Number("id", id)
            .Number("no", no)
            .Number("subStream", subStream)
            .Number("timeSpan", timeSpan)
            .Number("presetPos", presetPos);
        // A channel is added only when all five attributes were read, so no half-filled channel
        // gets into the window. The channels added before it stay.
        if (!attributes.Missing())
            window->AddChannel(id, no, subStream, timeSpan, presetPos);
        return attributes.Missing();
    });
}

const char* ReadTask(const XMLElement& element, XMLPlan& plan)
{
    int id = 0;
    int windows = 0;
    const char* name = nullptr;
    int time = 0;
    if (const char* missing = RequiredAttributes(element)
                                  .Number("id", id)
                                  .Number("windows", windows)
                                  .Text("name", name)
                                  .Number("time", time)
                                  .Missing())
        return missing;
    // A task holds 1 to 64 windows; the grid cannot show a count outside that range.
    windows = std::clamp(windows, 1, XMLTask::kMaxWindows);
    // The constructor puts an empty window into every slot, so ReadWindow also finds one for a
    // number above the count. That brings back the extra windows which WriteTask saves.
    auto task = std::make_unique<XMLTask>(id, name, windows, time);
    // Taken before the move, which leaves the pointer null. The task object itself stays in place
    // and now belongs to the plan, so a later missing attribute leaves it there with the windows
    // read so far.
    XMLTask& added = *task;
    // The plan numbers its tasks itself, so read ids give way to 1, 2, 3 ...
    plan.AddTask(std::move(task));
    added.EnsureWindows(windows);
    return ForEachChild(element, "Window", [&added](const XMLElement& window) { return ReadWindow(window, added); });
}

void WriteTask(XMLElement& parent, const XMLTask& task)
{
    XMLElement* element = parent.InsertNewChildElement("Task");
    element->SetAttribute("id", task.GetId());
    element->SetAttribute("name", task.GetName().constData());
    element->SetAttribute("windows", task.GetWindowCount());
    element->SetAttribute("time", task.GetTime());
    // Visits all 64 slots and not just those below the count. With a count of 4 and a channel in
    // slot 6, windows 1 to 4 are written, and then window 7.
    for (int index = 0; index < XMLTask::kMaxWindows; ++index) {
        const XMLWindow* window = task.GetWindow(index);
        // A window beyond the count that still holds channels is kept, so its channels survive.
        if (!window || (index >= task.GetWindowCount() && window->GetChannelCount() == 0))
            continue;
        XMLElement* windowElement = element->InsertNewChildElement("Window");
        // The reverse of the step in ReadWindow: slots count from 0, the file from 1.
        windowElement->SetAttribute("wndNO", index + 1);
        for (const auto& channel : window->Channels()) {
            XMLElement* channelElement = windowElement->InsertNewChildElement("Channel");
            channelElement->SetAttribute("id", channel->id);
            channelElement->SetAttribute("no", channel->no);
            channelElement->SetAttribute("subStream", channel->subStream);
            channelElement->SetAttribute("timeSpan", channel->timeSpan);
            channelElement->SetAttribute("presetPos", channel->presetPos);
        }
    }
}

} // namespace

int XMLMonitorScheme::Load(const char* path)
{
    if (!path) {
        m_lastError = "Invalid Param";
        return kNoPath;
    }
    // The old scheme goes before the file is opened, so after a failure below nothing of it is
    // mixed with the new content. Pointers to plans and projects taken earlier are invalid from
    // here on, even if the load fails.
    ClearProjects();
    ClearPlans();
    // Set before reading, so the path is kept even when the file cannot be loaded and a later Save
    // can write there. Only the corrupt case below takes it back.
    m_path = path;

    XMLDocument document;
    QString keptAs;
    const XmlLoadResult loaded = LoadXmlFile(document, QString::fromUtf8(path), keptAs);
    // A broken file that could not be moved aside must not be written over by the next save.
    if (loaded == XmlLoadResult::Corrupt)
        m_path.clear();
    if (loaded != XmlLoadResult::Loaded) {
        m_lastError = "Load File Failed";
        return kFileError;
    }
    const XMLElement* root = document.FirstChildElement("MonitorScheme");
    if (!root) {
        m_lastError = "Not Found Root Node";
        return kNoRoot;
    }
    // Projects are read only when the plans were read without a missing attribute.
    const char* missing = ReadPlans(*root);
    if (!missing)
        missing = ReadProjects(*root);
    if (missing) {
        m_lastError = QByteArray("Not Found Attribute=[") + missing + ']';
        return kMissingAttribute;
    }
    return 0;
}

const char* XMLMonitorScheme::ReadPlans(const XMLElement& root)
{
    const XMLElement* plans = root.FirstChildElement("Plans");
    if (!plans)
        return nullptr;
    // Read straight into the counter. A file without a Plans element returns above, and the
    // counter keeps the value ClearPlans gave it.
    if (const char* missing = RequiredAttributes(*plans).Number("idCreator", m_idCreator).Missing())
        return missing;
    return ForEachChild(*plans, "Plan", [this](const XMLElement& element) -> const char* {
        int idPlan = 0;
        const char* name = nullptr;
        if (const char* missing = RequiredAttributes(element).Number("idPlan", idPlan).Text("name", name).Missing())
            return missing;
        // Appended directly because AppendPlan would hand out a new id, while the timetable items
        // refer to plans by the id in the file. The cast keeps the low 8 bits, so 200 becomes -56.
        XMLPlan* plan = m_plans.Append(std::make_unique<XMLPlan>(static_cast<int8_t>(idPlan), name));
        return ForEachChild(element, "Task", [plan](const XMLElement& task) { return ReadTask(task, *plan); });
    });
}

const char* XMLMonitorScheme::ReadProjects(const XMLElement& root)
{
    const XMLElement* projects = root.FirstChildElement("Projects");
    if (!projects)
        return nullptr;
    return ForEachChild(*projects, "Project", [this](const XMLElement& element) -> const char* {
        const char* name = nullptr;
        if (const char* missing = RequiredAttributes(element).Text("name", name).Missing())
            return missing;
        // Cannot be null here: AddProject gives null only for a null name, and Text has just found
        // one.
        XMLProject* project = AddProject(name);
        return ForEachChild(element, "ITask", [project](const XMLElement& item) -> const char* {
            int idPlan = 0;
            int beginTime = 0;
            if (const char* missing =
                    RequiredAttributes(item).Number("id", idPlan).Number("beginTime", beginTime).Missing())
                return missing;
            // Optional: files of older writers were read without it.
            int endTime = 0;
            // The result is ignored on purpose, so a missing endTime does not end the load as a
            // missing beginTime does.
            QueryXmlDecimal(&item, "endTime", endTime);
            project->AddItem(idPlan, static_cast<uint32_t>(beginTime), static_cast<uint32_t>(endTime));
            return nullptr;
        });
    });
}

// Builds a new document from the scheme in memory and does not edit the old file, so elements and
// comments the scheme does not hold are gone after a save.
int XMLMonitorScheme::Save()
{
    if (m_path.isEmpty()) {
        m_lastError = "Invalid Param";
        return kNoPath;
    }
    XMLDocument document;
    // An XML declaration must come before everything else in the document.
    document.InsertEndChild(document.NewDeclaration());
    XMLElement* root = document.NewElement("MonitorScheme");
    document.InsertEndChild(root);
    BuildDocument(*root);
    if (!WriteXmlFile(document, QString::fromUtf8(m_path))) {
        m_lastError = "Save File Failed";
        return kFileError;
    }
    return 0;
}

void XMLMonitorScheme::BuildDocument(XMLElement& root) const
{
    // With no plans the whole element is left out, and the counter with it. ReadPlans accepts that
    // as a scheme without plans.
    if (!m_plans.IsEmpty()) {
        XMLElement* plans = root.InsertNewChildElement("Plans");
        plans->SetAttribute("idCreator", m_idCreator);
        for (const auto& plan : m_plans) {
            XMLElement* element = plans->InsertNewChildElement("Plan");
            element->SetAttribute("idPlan", plan->GetId());
            element->SetAttribute("name", plan->GetName().constData());
            // The list order is what counts, since reading numbers the tasks anew. Tasks with ids
            // 0, 1, 2 after a swap come back in the same order as 1, 2, 3.
            for (const auto& task : plan->Tasks())
                WriteTask(*element, *task);
        }
    }
    // Left out when empty, which ReadProjects takes as no projects. A single project without items
    // is still written.
    if (!m_projects.IsEmpty()) {
        XMLElement* projects = root.InsertNewChildElement("Projects");
        for (const auto& project : m_projects) {
            XMLElement* element = projects->InsertNewChildElement("Project");
            element->SetAttribute("name", project->GetName().constData());
            for (const auto& item : project->Items()) {
                XMLElement* itemElement = element->InsertNewChildElement("ITask");
                itemElement->SetAttribute("id", item->id);
                itemElement->SetAttribute("beginTime", item->beginTime);
                itemElement->SetAttribute("endTime", item->endTime);
            }
        }
    }
}
