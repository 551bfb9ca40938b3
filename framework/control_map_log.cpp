#include "framework/control_map_log.h"

#include "foundation/log.h"
#include "platform/ui/control_map.h"

namespace {

// Below every threshold: the map is written whatever the program logs otherwise.
constexpr int kMapLogLevel = 0;

}  // namespace

void ControlMap_StartLog() {
    (void)plat::test::InstallControlMap(
        [](const std::string& line) { Log_Write(kMapLogLevel, "%s", line.c_str()); });
}
