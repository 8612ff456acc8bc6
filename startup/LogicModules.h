#pragma once

class CGlobalContext;
class CLogicMdl;

// Plugs the program's logic modules into the hub; runs before anything creates the hub.
void RegisterLogicModules();

// Hands the context the way to make the hub with the registered modules and has it made; the
// context owns it from then on. Start-up calls it once, on the GUI thread.
CLogicMdl* CreateLogicHub(CGlobalContext& context);
