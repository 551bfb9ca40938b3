#include "reports/export_writers.h"

StatusCode Export_WriteOnesource(const ExportTextJob&, std::string*) {
    Status_SetMessage("Exporting ONESOURCE files is not yet available");
    return kStatusAppError;
}
