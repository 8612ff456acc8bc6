#pragma once

// Registers the records that queued signals carry with Qt's type system, each under its own name
// and under its name with "&", which signals taking a reference are declared with.
void RegisterMessageTypes();
