#pragma once

// Creates the program's shared services in the order they depend on each other, on the GUI
// thread, so that none is first made by a worker thread and each belongs to the GUI thread where
// it has to. Runs once at start-up, after the language and the context; everything else only
// reaches what this made.
void CreateStartupServices();
