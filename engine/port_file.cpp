/*
 * Keeps the table of format handlers under a mutex and hands out copies, so a handler runs without
 * the lock held, and turns the errno of a failed locked open into a status.
 */
#include "engine/port_file.h"

#include <cerrno>
#include <mutex>

#include "platform/core/files.h"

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

StatusCode Port_OpenFailure(const char* path, bool exclusive) {
    // Saved first, since the lock probe may change errno and a -1 result must leave the open's.
    const int error = errno;
    if (error == EACCES && path &&
        plat::HeldByAnother(path,
                            exclusive ? plat::LockMode::kExclusive : plat::LockMode::kShared)) {
        Status_SetMessage("The file is currently in use by another application");
        return kStatusAppError;
    }
    errno = error;
    return kStatusSystemError;
}
