// Pasted text into the masked and the typed fields: the mask keeps its literals and its length
// and takes only what its codes allow; the typed field's paste filter keeps only characters
// its kind accepts, never a control byte. The input: a mask, a NUL, the pasted text; its first
// byte also picks the field kind and flags.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/field_chars.h"
#include "platform/core/mask_model.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const uint32_t kKinds[] = {
    plat::kStringInteger,
    plat::kStringReal,
    plat::kStringText,
    plat::kStringPath,
    plat::kStringFileName,
    plat::kStringAlnum,
    plat::kStringDate,
    plat::kStringIdentifier,
    plat::kStringCharSet,
    plat::kStringMasked,
    plat::kStringEmail,
    plat::kStringPhone,
    0 /* no kind: nothing passes */,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t pick = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = rest.find('\0');
    const std::string_view mask = rest.substr(0, nul == std::string_view::npos ? 0 : nul);
    const std::string_view text = nul == std::string_view::npos ? rest : rest.substr(nul + 1);

    plat::MaskModel model;
    model.SetMask(mask);
    const std::string before = model.RawText();
    const int length = model.Length();
    const int start = length > 0 ? pick % (length + 1) : 0;
    const int end = length > 0 ? start + (pick / 16) % (length - start + 1) : 0;
    const int caret = model.Paste(start, end, text);
    const std::string after = model.RawText();
    Check(model.Length() == length && static_cast<int>(after.size()) == length);
    if (model.HasMask()) {
        Check(caret >= start && caret <= length);
        for (int pos = 0; pos < length; ++pos) {
            if (!model.IsInputPosition(pos)) {
                Check(after[pos] == before[pos]);  // literals stay
            } else if (after[pos] != model.Prompt()) {
                Check(model.Accepts(pos, after[pos]));
            }
        }
    } else {
        Check(caret == -1 || caret == start);
    }

    plat::FieldChars field;
    field.kind_flags = kKinds[pick % (sizeof kKinds / sizeof kKinds[0])] |
                       ((pick & 0x10) ? uint32_t{plat::kStringUpper} : 0u) |
                       ((pick & 0x20) ? uint32_t{plat::kStringSpace} : 0u) |
                       ((pick & 0x40) ? uint32_t{plat::kStringExtraFirst} : 0u);
    field.minimum = (pick & 0x80) ? -1 : 0;
    field.charset = std::string(mask);
    field.extra = "#$";
    const int sel_start = pick & 1;
    const std::string filtered = plat::FieldChars_FilterPaste(field, sel_start, text);
    Check(filtered.size() <= text.size());
    for (const char ch : filtered) {
        const auto byte = static_cast<unsigned char>(ch);
        Check(byte >= 0x20 && byte != 0x7F);
        Check((field.kind_flags & plat::kStringUpper) == 0 || ch < 'a' || ch > 'z');
        const bool upper = (field.kind_flags & plat::kStringUpper) != 0;
        Check(plat::FieldChars_Accepts(field, sel_start, ch, true) ||
              (upper &&
               plat::FieldChars_Accepts(field, sel_start, static_cast<char>(ch + 32), true)));
    }
    return 0;
}
