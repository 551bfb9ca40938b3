// The start of the qmkdev commands that work on a portfolio file as the estate program would:
// fresh settings with the estate defaults (and a user layer), then the file read.
#pragma once

#include <string>

#include "engine/portfolio.h"

// Fresh settings: the estate defaults, the user layer from settings when not empty, Training
// Mode when training is set; then the file read into a new portfolio. Null with the reason in
// *error on any failure.
PortfolioPtr Qmkdev_ReadEstatePortfolio(const std::string& file, const std::string& settings,
                                        bool training, std::string* error);
