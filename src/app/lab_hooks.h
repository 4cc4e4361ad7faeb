// The hooks through which the research tree starts research on laboratories
// and switches them to choosing their own research.
#pragma once

// Installs the research tree's laboratory hooks (owner, researching, begin,
// automatic) and those of the lab panel (its list, its rectangle).
void installLabHooks();
