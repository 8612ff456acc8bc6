#pragma once

#include "CursorList.h"
#include "XMLItemTask.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

// A day timetable of plans: from each item's beginTime on, the item's plan runs.
class XMLProject
{
public:
    explicit XMLProject(const char* name);
    XMLProject(const XMLProject&) = delete;
    XMLProject& operator=(const XMLProject&) = delete;

    // UTF-8; a name is kept to 63 bytes, cut before a character that does not fit.
    QByteArray GetName() const;
    void SetName(const char* name);

    XMLItemTask* AddItem(int idPlan, uint32_t beginTime, uint32_t endTime);
    // The first item of that plan and begin, or null.
    XMLItemTask* GetItem(int idPlan, uint32_t beginTime) const;
    bool HasItem(int idPlan, uint32_t beginTime) const { return GetItem(idPlan, beginTime) != nullptr; }
    int DeleteItem(int idPlan, uint32_t beginTime);
    // Deletes every item of the plan; 0.
    int RemovePlanItems(int idPlan);
    void ClearItems() { m_items.Clear(); }
    XMLItemTask* GetFirstItem() { return m_items.First(); }
    XMLItemTask* GetNextItem() { return m_items.Next(); }
    const CursorList<XMLItemTask>& Items() const { return m_items; }

    // Takes the other's name and appends a clone of each of its items to its own; -1 for null.
    int CopyFrom(const XMLProject* other);
    std::unique_ptr<XMLProject> Clone() const;

private:
    char m_name[64] = {};
    CursorList<XMLItemTask> m_items;
};
