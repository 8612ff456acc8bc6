#pragma once

// Plugs the program's logic modules into the hub; runs before anything creates the hub.
void RegisterLogicModules();
