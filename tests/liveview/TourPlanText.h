#pragma once

#include "XMLPlan.h"
#include "XMLTask.h"

#include <QString>
#include <QStringList>

#include <memory>

// Tasks written as text for test tables: "n=2;time=30;w0=A10,B5;w1=C5" is a task of two
// windows shown 30 s, window 0 cycling channel A for 10 s and B for 5 s. Channel letters stand
// for device 1 + k / 4, channel k % 4 (A = 1:0, D = 1:3, E = 2:0). Several tasks are joined by "|".
namespace TourPlanText {

inline std::unique_ptr<XMLTask> Task(const QString& text)
{
    auto task = std::make_unique<XMLTask>(-1, "task", 4, 10);
    for (const QString& field : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = field.section(QLatin1Char('='), 0, 0);
        const QString value = field.section(QLatin1Char('='), 1);
        if (name == QLatin1String("n")) {
            task->SetWindowCount(value.toInt());
        } else if (name == QLatin1String("time")) {
            task->SetTime(value.toInt());
        } else if (name.startsWith(QLatin1Char('w'))) {
            XMLWindow* window = task->GetWindow(name.mid(1).toInt());
            for (const QString& channel : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int k = channel.at(0).toLatin1() - 'A';
                window->AddChannel(1 + k / 4, k % 4, 2, channel.mid(1).toInt(), 0);
            }
        }
    }
    return task;
}

inline void AddTasks(XMLPlan* plan, const QString& text)
{
    for (const QString& task : text.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        plan->AddTask(Task(task));
}

} // namespace TourPlanText
