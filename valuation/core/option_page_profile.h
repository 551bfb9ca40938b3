// What one valuation program shows of an option page and what the page's OK stores. The three
// programs share each page's template, rows, settings keys and locks; a program's page class
// hands its profile to the shared page, which hides and moves rows by it after filling and
// writes back only the keys it names. Positions are dialog units (labels right-aligned up to
// the field at x 107).
#pragma once

#include <optional>
#include <string>
#include <vector>

// A row moved to a new top: its label and its field.
struct OptionRowPlace {
    int label_id;
    int field_id;
    int y;
};

// A group box given a new frame (x, y, width, height), to hold the rows a program moves into it.
struct OptionBox {
    int id;
    int x;
    int y;
    int width;
    int height;
};

// A list that offers other names than the page's row table gives (its control id and the
// null-terminated names).
struct OptionListNames {
    int id;
    const char* const* (*names)();
};

// A user price row of the Billing page: label, field, the charge type and surcharge flags of
// Bill_GetMakerPrice and Bill_GetUserPrice, and its key in section Billing.
struct OptionPriceRow {
    int label_id;
    int field_id;
    int code;
    int flags;
    const char* key;
};

struct OptionPageProfile {
    std::vector<int> hidden = {};             // controls hidden after filling (labels and fields)
    std::vector<OptionRowPlace> placed = {};  // rows moved after filling
    std::vector<OptionBox> boxes = {};        // group boxes framed anew
    std::vector<OptionListNames> lists = {};  // lists filled with other names
    // The keys OK writes; none given: every row of the page's table.
    std::optional<std::vector<std::string>> written = std::nullopt;
    // Billing: the price rows built, placed 15 units apart from price_top in this order (the
    // extraction surcharge's row only while the maker charges it) and written by OK.
    std::vector<OptionPriceRow> prices = {};
    int price_top = 82;
};
