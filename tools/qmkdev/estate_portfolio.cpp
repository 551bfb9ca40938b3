/*
 * Sets up the process-wide settings and reads a portfolio file under them, for commands that start
 * from a file. The estate reader is the product reader with a null product. The order matters:
 * defaults, then the user file, then Training Mode, then the portfolio, so each step sees the ones
 * before it. Failures come back as a null pointer with a text in *error.
 */
#include "tools/qmkdev/estate_portfolio.h"

#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "tools/qmkdev/product_option.h"

PortfolioPtr Qmkdev_ReadEstatePortfolio(const std::string& file, const std::string& settings,
                                        bool training, std::string* error) {
    return Qmkdev_ReadProductPortfolio(file, settings, training, nullptr, error);
}

bool Qmkdev_ParseProduct(const std::vector<std::string>& args, size_t* i,
                         const QmkdevProduct** product, std::string* error) {
    if (*i + 1 >= args.size()) {
        *error = "--product needs a name (estate, gift, cost)";
        return false;
    }
    *product = Qmkdev_FindProduct(args[++*i]);
    // The index already stands on the name, so the message quotes the word that was refused.
    if (*product == nullptr) *error = "not a product (estate, gift, cost): " + args[*i];
    return *product != nullptr;
}

PortfolioPtr Qmkdev_ReadProductPortfolio(const std::string& file, const std::string& settings,
                                         bool training, const QmkdevProduct* product,
                                         std::string* error) {
    if (product != nullptr) {
        if (!Qmkdev_UseProduct(*product, error)) return nullptr;
    } else {
        Setting_FreeAll();
        const auto flavor = Defaults_ProgramFlavor(0);
        if (Setting_Create() != 1 || !flavor ||
            Defaults_InstallFlavor(*flavor, "", "") != kStatusOk) {
            *error = "defaults could not be installed";
            return nullptr;
        }
    }
    if (!settings.empty() && Setting_LoadUser(settings.c_str()) != 1) {
        *error = "cannot read " + settings;
        return nullptr;
    }
    // Set after the user file, so that a value in that file cannot replace it.
    if (training) Setting_SetString("Input", "Portfolio Kind", "training");
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) {
        *error = "out of memory";
        return nullptr;
    }
    // Ownership passes here, so a failed read below releases the portfolio.
    PortfolioPtr p(raw);
    const StatusCode read = Port_Read(p.get(), file.c_str());
    if (read != kStatusOk) {
        *error = "cannot read " + file + ": " + Status_GetText(read);
        return nullptr;
    }
    return p;
}
