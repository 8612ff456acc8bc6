#pragma once

#include "FixtureTree.h"

// Stages the shipped skins (both, linked from resources/) and the English language file in a
// throw-away tree, with a Config.ini choosing skin `style` (1 dark, 2 white) and English.
// The context and the language lookup made afterwards see them as the client does.
void StageSkins(const FixtureTree& tree, int style);
// Loads the staged English texts into the language lookup.
void LoadEnglish(const FixtureTree& tree);
