#pragma once

#include <cstdint>
#include <memory>

// One entry of a project's day timetable: from beginTime on, the plan idPlan runs.
struct XMLItemTask
{
    int id = 0;             // idPlan of the plan to run
    uint32_t beginTime = 0; // minutes after midnight
    uint32_t endTime = 0;   // kept in the file only

    std::unique_ptr<XMLItemTask> Clone() const { return std::make_unique<XMLItemTask>(*this); }
};
