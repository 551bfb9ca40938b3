// A portfolio file whose texts the portfolio cannot keep as they are: a name with characters
// outside the code page, an identifier of 26 characters and shares of 14.
#pragma once

#include <string>

namespace tv_test {

inline std::string CutTextsPortfolio(int lot_number) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><kdr version=\"1.18\"><portfolio "
           "name=\"Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB \xC5\x81\xC3\xB3"
           "d\xC5\xBA \xE7\x8E\x8B\" date=\"20240305\"><lot number=\"" +
           std::to_string(lot_number) +
           "\" symbol=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"><inventory shares=\"1234567890.125\"/></lot>"
           "</portfolio></kdr>";
}

}  // namespace tv_test
