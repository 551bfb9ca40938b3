#include "engine/port_file.h"

#include <mutex>

namespace {

constexpr PortFileHandlers kBuiltIn{Port_ReadXml, Port_ReadLegacy, Port_WriteXml};

std::mutex g_mutex;
PortFileHandlers g_handlers = kBuiltIn;

}  // namespace

void PortFile_SetHandlers(const PortFileHandlers* handlers) {
    const std::lock_guard<std::mutex> hold(g_mutex);
    g_handlers = handlers ? *handlers : kBuiltIn;
}

PortFileHandlers PortFile_GetHandlers() {
    const std::lock_guard<std::mutex> hold(g_mutex);
    return g_handlers;
}
