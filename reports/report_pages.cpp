#include "reports/report_pages.h"

#include <cstring>

#include "foundation/list.h"
#include "foundation/text_page.h"

int Report_GetFontWeight(const char* name) {
    if (name && std::strcmp(name, "Normal") == 0) return 500;
    if (name && std::strcmp(name, "Bold") == 0) return 900;
    return 400;
}

const char* const* Report_GetFontWeightNames() {
    static const char* const kNames[] = {"Normal", "Bold", nullptr};
    return kNames;
}

void Report_FreePages(List** pages) {
    if (!pages || !*pages) return;
    for (TextPage* page : List_Items<TextPage>(*pages)) (void)Page_Free(&page);
    // The list only borrowed the pages: freeing it frees nothing twice.
    (void)List_Free(pages);
}
