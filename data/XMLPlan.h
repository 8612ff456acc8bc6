#pragma once

#include "CursorList.h"
#include "XMLTask.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

// A tour plan: tasks shown one after another. Task ids come from the plan's counter.
class XMLPlan
{
public:
    XMLPlan(int8_t idPlan, const char* name);
    XMLPlan(const XMLPlan&) = delete;
    XMLPlan& operator=(const XMLPlan&) = delete;

    // The plan id, -128 to 127.
    int GetId() const { return m_idPlan; }
    // UTF-8; a name is kept to 63 bytes, cut before a character that does not fit.
    QByteArray GetName() const;
    void SetName(const char* name);

    // Gives the task the next number of the plan and appends it; -1 for null.
    int AddTask(std::unique_ptr<XMLTask> task);
    int NextTaskId() { return ++m_taskCounter; }
    // Deletes the first task with that id: 0; -1 when there is none.
    int DeleteTask(int taskId);
    // Exchanges the tasks at two list positions (from 0); every task's id becomes its position.
    void SwapTasks(int i, int j);
    XMLTask* GetFirstTask() { return m_tasks.First(); }
    XMLTask* GetNextTask() { return m_tasks.Next(); }
    const CursorList<XMLTask>& Tasks() const { return m_tasks; }
    // Deletes every task; numbering starts again at 1.
    void ClearTasks();

private:
    friend class XMLMonitorScheme; // hands out plan ids

    int8_t m_idPlan = 0;
    char m_name[64] = {};
    CursorList<XMLTask> m_tasks;
    int m_taskCounter = 0;
};
