// brismel32's main-window resources where they differ from the estate program's: the title
// "Brismel", the Date of Gift and Appraisal commands in Export, Evaluate and Report, no
// Research menu, Ctrl+E for the date of gift and no Ctrl+A, one tool-bar group of two buttons,
// and no prompts for the import and export commands.
#pragma once

#include "valuation/tv_res.h"

const TvResProfile& GiftRes_Profile();
