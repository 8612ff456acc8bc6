#pragma once

#include "CursorList.h"
#include "XMLPlan.h"
#include "XMLProject.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>

namespace tinyxml2 {
class XMLElement;
}

// The monitor schemes of MonitorScheme.xml: tour plans and the day timetables (projects) that
// say when each plan runs. Plan ids are signed 8-bit values handed out from a counter that
// only grows; an id still held by a plan is never handed out again.
//
// The scheme has no lock of its own: the GUI thread edits it, and whoever reads it on another
// thread keeps clear of those edits.
class XMLMonitorScheme
{
public:
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kNoRoot = -201;
    static constexpr int kMissingAttribute = -202;

    XMLMonitorScheme() = default;
    XMLMonitorScheme(const XMLMonitorScheme&) = delete;
    XMLMonitorScheme& operator=(const XMLMonitorScheme&) = delete;

    // Reads the file (path in UTF-8, may be null) and keeps its path for Save: 0; kNoPath;
    // kFileError when it cannot be read or parsed (scheme empty); kNoRoot (scheme empty);
    // kMissingAttribute (what was read before stays). The last error text says which.
    int Load(const char* path);
    // Writes the whole scheme to the path of the last load: 0; kNoPath; kFileError.
    int Save();
    QByteArray GetLastError() const { return m_lastError; }

    XMLPlan* GetFirstPlan() { return m_plans.First(); }
    XMLPlan* GetNextPlan() { return m_plans.Next(); }
    const CursorList<XMLPlan>& Plans() const { return m_plans; }
    // The first plan with that id (-128 to 127), or null.
    XMLPlan* GetPlan(int idPlan) const;
    // The first plan with exactly that name, byte for byte, or null.
    XMLPlan* GetPlanByName(const char* name) const;
    bool HasPlan(const char* name) const { return GetPlanByName(name) != nullptr; }
    // A new plan with the next free id; null for a null name and when every id is taken.
    XMLPlan* AddPlan(const char* name);
    // Gives the plan the next free id and appends it; -1 for null and when every id is taken.
    int AppendPlan(std::unique_ptr<XMLPlan> plan);
    // Moves the counter on to the next value whose low 8 bits, as a signed id, no plan holds
    // and returns that id; none when all ids are taken.
    std::optional<int8_t> NextPlanId();
    // Deletes the plan and every timetable item that runs it: 0; -1 when there is none.
    int DeletePlan(int idPlan);
    // As DeletePlan, finding the plan by name; 0 for a null name.
    int DeletePlanByName(const char* name);
    void RemovePlanFromProjects(int idPlan);
    // Deletes every plan; the counter starts again.
    void ClearPlans();

    XMLProject* GetFirstProject() { return m_projects.First(); }
    XMLProject* GetNextProject() { return m_projects.Next(); }
    const CursorList<XMLProject>& Projects() const { return m_projects; }
    XMLProject* GetProject(const char* name) const;
    bool HasProject(const char* name) const { return GetProject(name) != nullptr; }
    // A new empty project; names need not be unique. Null for a null name.
    XMLProject* AddProject(const char* name);
    int AppendProject(std::unique_ptr<XMLProject> project);
    // Deletes the first project of that name; 0 also when there is none, -1 for a null name.
    int DeleteProject(const char* name);
    void ClearProjects() { m_projects.Clear(); }

    // The highest device id a window of any task of any plan shows; 0 when none is above 0.
    int HighestDeviceId() const;

private:
    // -1 means "no plan" to the tour state of the application context, so no plan gets it.
    static constexpr int kReservedPlanId = -1;

    bool IsPlanIdFree(int idPlan) const { return idPlan != kReservedPlanId && !GetPlan(idPlan); }
    int DeletePlanAt(int index);
    // Each gives the name of the first required attribute that is missing, or null.
    const char* ReadPlans(const tinyxml2::XMLElement& root);
    const char* ReadProjects(const tinyxml2::XMLElement& root);
    void BuildDocument(tinyxml2::XMLElement& root) const;

    QByteArray m_path;
    CursorList<XMLProject> m_projects;
    CursorList<XMLPlan> m_plans;
    int m_idCreator = 0;
    QByteArray m_lastError;
};
