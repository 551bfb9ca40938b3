// The start of the qmkdev commands that work on a portfolio file as the estate program would:
// fresh settings with the estate defaults (and a user layer), then the file read.
#pragma once

#include <string>
#include <vector>

#include "engine/portfolio.h"

// Fresh settings: the estate defaults, the user layer from settings when not empty, Training
// Mode when training is set; then the file read into a new portfolio. Null with the reason in
// *error on any failure.
PortfolioPtr Qmkdev_ReadEstatePortfolio(const std::string& file, const std::string& settings,
                                        bool training, std::string* error);

struct QmkdevProduct;

// The same under a product's identity and defaults (tools/qmkdev/product_option.h); the estate
// defaults for a null product.
PortfolioPtr Qmkdev_ReadProductPortfolio(const std::string& file, const std::string& settings,
                                         bool training, const QmkdevProduct* product,
                                         std::string* error);

// "--product NAME" at args[*i]: moves past the value and sets *product; false (and *error) for
// a name that is no product. Callers test the word first.
bool Qmkdev_ParseProduct(const std::vector<std::string>& args, size_t* i,
                         const QmkdevProduct** product, std::string* error);
