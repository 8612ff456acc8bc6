#include "XMLPlan.h"

#include "FixedText.h"

XMLPlan::XMLPlan(int8_t idPlan, const char* name)
    : m_idPlan(idPlan)
{
    CopyFixedText(m_name, name);
}

QByteArray XMLPlan::GetName() const
{
    return FixedText(m_name);
}

void XMLPlan::SetName(const char* name)
{
    CopyFixedText(m_name, name);
}

int XMLPlan::AddTask(std::unique_ptr<XMLTask> task)
{
    if (!task)
        return -1;
    task->m_id = NextTaskId();
    m_tasks.Append(std::move(task));
    return 0;
}

int XMLPlan::DeleteTask(int taskId)
{
    return m_tasks.RemoveFirst([taskId](const XMLTask& task) { return task.GetId() == taskId; }) ? 0 : -1;
}

// Numbering every task by its position, not just the two swapped ones, keeps the ids unique:
// the counter is never below the number of tasks, so later tasks get ids above all positions.
void XMLPlan::SwapTasks(int i, int j)
{
    if (!m_tasks.Swap(i, j))
        return;
    int position = 0;
    for (const auto& task : m_tasks)
        task->m_id = position++;
}

void XMLPlan::ClearTasks()
{
    m_tasks.Clear();
    m_taskCounter = 0;
}
