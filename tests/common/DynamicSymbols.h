#pragma once

#include <QStringList>

// The names a shared library exports: its global, weak and unique symbols as
// `nm -D --defined-only` lists them (demangled when asked), sorted; empty when nm cannot read
// the library.
QStringList DefinedExports(const QString& library, bool demangled = false);
