#pragma once

#include <QDebug>
#include <QLibrary>

#include <type_traits>

// Calls of exports that the SDK binders look up by name at the moment of the call. Nothing is
// cached, so a library may lack any export and only that export's operation falls back to its
// default. A null module stands for "no library bound": no look-up is made.
namespace SdkExportCall {

inline QFunctionPointer Resolve(QLibrary* module, const char* name)
{
    return module ? module->resolve(name) : nullptr;
}

// The export's result converted to the binder's result type, or the fallback when the module or
// the export is missing.
template <typename Function, typename Result, typename... Args>
Result Call(QLibrary* module, const char* name, Result fallback, Args... args)
{
    const auto function = reinterpret_cast<Function>(Resolve(module, name));
    if (!function)
        return fallback;
    return static_cast<Result>(function(args...));
}

// For exports whose result the client does not take.
template <typename Function, typename... Args>
void CallIgnoringResult(QLibrary* module, const char* name, Args... args)
{
    if (const auto function = reinterpret_cast<Function>(Resolve(module, name)))
        function(args...);
}

// Network SDK calls with an int result leave a debug trace of it, once per call that reached
// the library; the program's message handler files it in the log.
template <typename Function, typename... Args>
int CallPrinted(QLibrary* module, const char* name, Args... args)
{
    const auto function = reinterpret_cast<Function>(Resolve(module, name));
    if (!function)
        return 0;
    const int result = static_cast<int>(function(args...));
    qDebug("--------%d", result);
    return result;
}

} // namespace SdkExportCall
