/*
 * Puts text on the clipboard and turns a failure into a status code and message.
 */
#include "framework/clipboard_text.h"

#include "foundation/status.h"
#include "platform/ui/clipboard.h"

int Clipboard_SetText(const char* text) {
    if (!plat::SetClipboardText(text ? text : "")) {
        Status_SetMessage("Could not open clipboard!");
        return kStatusAppError;
    }
    return kStatusOk;
}
