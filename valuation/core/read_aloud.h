// What the portfolio grid says when the current cell arrives at a lot: the identifier spoken
// by kind (names for metals, currencies and crypto-currencies, letters for the rest), the
// shares with long decimals spelled digit by digit, and the unit ("3 shares", "1000 yen").
#pragma once

#include <string>
#include <string_view>

// Input/"Read Field" values.
inline constexpr const char* kReadIdentifierAndShares = "Identifier and Shares";
inline constexpr const char* kReadIdentifier = "Identifier";
inline constexpr const char* kReadShares = "Shares";

// The text for a row's identifier and shares cells with the read field and the target column;
// empty when nothing is to be said (empty identifier, or a field the column does not show).
std::string ReadAloud_Text(std::string_view identifier, std::string_view shares,
                           std::string_view field, int column);

// The same with Input/"Read Field" (default "Identifier and Shares").
std::string ReadAloud_TextBySettings(std::string_view identifier, std::string_view shares,
                                     int column);

// The voice rate of Input/"Read Speed": -3, 0, 3 or 6.
int ReadAloud_Rate();

// True when Input/"Read Grid" asks for reading.
bool ReadAloud_Enabled();
