// The lines of an INI text as the store's reader takes them (foundation/pref.h), for checks that
// must name the line a problem stands on.
#pragma once

#include <functional>
#include <string_view>

enum class PrefLineKind { kSkip, kComment, kHeader, kEntry, kBad };

struct PrefLine {
    int number = 0;            // 1-based
    std::string_view section;  // the last header's name (a header's own); empty before the first
    PrefLineKind kind = PrefLineKind::kSkip;
    std::string_view key;    // entry key, or the section name of a header
    std::string_view value;  // entry value, comment text, or the whole bad line (kept as "Bad.N")
    std::string_view text;   // the line without its surrounding blanks
};

// Calls visit with each line of the bytes as Pref_ReadBuffer takes it, until visit answers false.
void Pref_VisitLines(std::string_view bytes, const std::function<bool(const PrefLine&)>& visit);
