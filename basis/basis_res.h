// quorrin32's main-window resources where they differ from the estate program's: the title
// "Quorrin", the Basis Date commands in Export, Evaluate and Report, no Research menu, Ctrl+E
// for the basis date and no Ctrl+A, one tool-bar group of two buttons, and no prompts for the
// import commands.
#pragma once

#include "valuation/tv_res.h"

const TvResProfile& BasisRes_Profile();
