// The file formats until their readers and writer are written: every call fails with a
// message that says so, and nothing is read or written.
#include "engine/port_file.h"

StatusCode Port_ReadXml(const char* /*path*/, PortFileInfo* /*info*/, Portfolio* /*portfolio*/) {
    Status_SetMessage("Reading portfolio files is not yet available");
    return kStatusAppError;
}

StatusCode Port_ReadLegacy(Portfolio* /*portfolio*/, const char* /*path*/) {
    Status_SetMessage("Reading old portfolio files is not yet available");
    return kStatusAppError;
}

StatusCode Port_WriteXml(const char* /*path*/, const PortFileInfo& /*info*/,
                         Portfolio* /*portfolio*/) {
    Status_SetMessage("Saving portfolio files is not yet available");
    return kStatusAppError;
}
