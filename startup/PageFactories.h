#pragma once

// Installs the factory of every page kind in the page registry, so the main window's folder
// needs no page folder; one line per page, as RegisterLogicModules does for the hub's modules.
// Runs on the GUI thread before the registry is first made.
void RegisterPageFactories();
