// Carries settings written by older releases of the valuation programs over to today's names.
// Runs after every build of the settings layers, after the framework's own migration.
#pragma once

#include "foundation/status.h"

// Applies the renames in order: old import and export type names, "Report"/"Font Weight"
// ("Heavy" becomes "Bold", any other text but "Normal" and "Bold" becomes "Normal") and a
// "Report"/"Print Driver" beginning with "134" (its third character becomes "6"). Each rename
// reads the value in effect, compares it byte for byte and writes the new value with
// Setting_SetString, so an override equal to the main layer's value disappears. Running it
// twice changes nothing more. kStatusOk, or kStatusNoMemory when a write failed.
[[nodiscard]] StatusCode Defaults_Migrate();
