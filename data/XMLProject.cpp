/*
 * Keeps a day timetable as a list of items in the order they were added, without sorting them or
 * looking for duplicates. Finding and deleting use the same match on plan id and begin time
 * together, so both act on the first such item.
 */
#include "XMLProject.h"

#include "FixedText.h"

#include <algorithm>
#include <iterator>

namespace {

auto IsItem(int idPlan, uint32_t beginTime)
{
    // Captures copies, as the lambda outlives this call. The end time plays no part in the match.
    return [idPlan, beginTime](const XMLItemTask& item) { return item.id == idPlan && item.beginTime == beginTime; };
}

} // namespace

XMLProject::XMLProject(const char* name)
{
    CopyFixedText(m_name, name);
}

QByteArray XMLProject::GetName() const
{
    return FixedText(m_name);
}

void XMLProject::SetName(const char* name)
{
    CopyFixedText(m_name, name);
}

XMLItemTask* XMLProject::AddItem(int idPlan, uint32_t beginTime, uint32_t endTime)
{
    return m_items.Append(std::make_unique<XMLItemTask>(XMLItemTask{idPlan, beginTime, endTime}));
}

XMLItemTask* XMLProject::GetItem(int idPlan, uint32_t beginTime) const
{
    return m_items.Find(IsItem(idPlan, beginTime));
}

int XMLProject::DeleteItem(int idPlan, uint32_t beginTime)
{
    return m_items.RemoveFirst(IsItem(idPlan, beginTime)) ? 0 : -1;
}

int XMLProject::RemovePlanItems(int idPlan)
{
    m_items.RemoveAll([idPlan](const XMLItemTask& item) { return item.id == idPlan; });
    return 0;
}

int XMLProject::CopyFrom(const XMLProject* other)
{
    if (!other)
        return -1;
    // Without this check a copy onto itself would append to the list it is walking.
    if (other == this)
        return 0;
    std::copy(std::begin(other->m_name), std::end(other->m_name), m_name);
    for (const auto& item : other->m_items)
        m_items.Append(item->Clone());
    return 0;
}

std::unique_ptr<XMLProject> XMLProject::Clone() const
{
    // Starts without items, so the appending in CopyFrom gives exactly the items of this project.
    auto clone = std::make_unique<XMLProject>("");
    clone->CopyFrom(this);
    return clone;
}
