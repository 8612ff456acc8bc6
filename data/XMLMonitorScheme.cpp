/*
 * Holds the plans and projects of a scheme, finds them by id or name and hands out plan ids.
 * Project timetables refer to plans by id, so both ways of deleting a plan meet in DeletePlanAt,
 * which clears those references too.
 */
#include "XMLMonitorScheme.h"

#include <algorithm>

namespace {

// The predicate keeps the pointer, not a copy of the text, so the name must outlive the search;
// callers rule out null first.
auto HasName(const char* name)
{
    return [name](const auto& item) { return item.GetName() == name; };
}

} // namespace

XMLPlan* XMLMonitorScheme::GetPlan(int idPlan) const
{
    return m_plans.Find([idPlan](const XMLPlan& plan) { return plan.GetId() == idPlan; });
}

XMLPlan* XMLMonitorScheme::GetPlanByName(const char* name) const
{
    return name ? m_plans.Find(HasName(name)) : nullptr;
}

XMLPlan* XMLMonitorScheme::AddPlan(const char* name)
{
    if (!name)
        return nullptr;
    const std::optional<int8_t> idPlan = NextPlanId();
    if (!idPlan)
        return nullptr;
    return m_plans.Append(std::make_unique<XMLPlan>(*idPlan, name));
}

int XMLMonitorScheme::AppendPlan(std::unique_ptr<XMLPlan> plan)
{
    if (!plan)
        return -1;
    const std::optional<int8_t> idPlan = NextPlanId();
    if (!idPlan)
        return -1;
    // Whatever id the plan arrived with is replaced, so it cannot clash with a plan already held.
    plan->m_idPlan = *idPlan;
    m_plans.Append(std::move(plan));
    return 0;
}

// Plan ids travel as 8-bit values while the counter grows on, so after 256 plans the counter
// comes back to ids that plans may still hold; those are passed over.
std::optional<int8_t> XMLMonitorScheme::NextPlanId()
{
    // 256 consecutive counter values cover each 8-bit id once, so a full round without a free one
    // means that all are taken.
    constexpr int kPlanIds = 256;
    for (int attempt = 0; attempt < kPlanIds; ++attempt) {
        // Wraps at the end of the int range instead of overflowing.
        m_idCreator = static_cast<int>(static_cast<uint32_t>(m_idCreator) + 1u);
        // The id can be negative: counter 128 becomes -128, and 256 becomes 0.
        const auto idPlan = static_cast<int8_t>(m_idCreator);
        if (IsPlanIdFree(idPlan))
            return idPlan;
    }
    return std::nullopt;
}

int XMLMonitorScheme::DeletePlan(int idPlan)
{
    return DeletePlanAt(m_plans.IndexOf([idPlan](const XMLPlan& plan) { return plan.GetId() == idPlan; }));
}

int XMLMonitorScheme::DeletePlanByName(const char* name)
{
    return name ? DeletePlanAt(m_plans.IndexOf(HasName(name))) : 0;
}

int XMLMonitorScheme::DeletePlanAt(int index)
{
    const XMLPlan* plan = m_plans.At(index);
    if (!plan)
        return -1;
    // Runs while the plan still exists to give its id; an entry left behind could later start
    // another plan that received the same id.
    RemovePlanFromProjects(plan->GetId());
    m_plans.RemoveAt(index);
    return 0;
}

void XMLMonitorScheme::RemovePlanFromProjects(int idPlan)
{
    for (const auto& project : m_projects)
        project->RemovePlanItems(idPlan);
}

void XMLMonitorScheme::ClearPlans()
{
    m_plans.Clear();
    // Numbering starts over, so the next plan gets id 1.
    m_idCreator = 0;
}

XMLProject* XMLMonitorScheme::GetProject(const char* name) const
{
    return name ? m_projects.Find(HasName(name)) : nullptr;
}

XMLProject* XMLMonitorScheme::AddProject(const char* name)
{
    return name ? m_projects.Append(std::make_unique<XMLProject>(name)) : nullptr;
}

int XMLMonitorScheme::AppendProject(std::unique_ptr<XMLProject> project)
{
    if (!project)
        return -1;
    m_projects.Append(std::move(project));
    return 0;
}

int XMLMonitorScheme::DeleteProject(const char* name)
{
    if (!name)
        return -1;
    // A name that matches no project still returns 0; only a null name is an error.
    m_projects.RemoveFirst(HasName(name));
    return 0;
}

int XMLMonitorScheme::HighestDeviceId() const
{
    // Stays 0 when no window holds a channel with a positive id.
    int highest = 0;
    for (const auto& plan : m_plans) {
        for (const auto& task : plan->Tasks()) {
            for (int slot = 0; slot < XMLTask::kMaxWindows; ++slot) {
                const XMLWindow* window = task->GetWindow(slot);
                if (!window)
                    continue;
                for (const auto& channel : window->Channels())
                    highest = std::max(highest, channel->id);
            }
        }
    }
    return highest;
}
