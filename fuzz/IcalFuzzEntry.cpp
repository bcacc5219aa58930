/*
 * Fuzz check for the iCalendar import, using a fixed clock, a Monday week start and a 400-day
 * horizon. Most inputs are refused while the plan is made. A plan that passes must apply to an
 * empty storage; that storage must export, and the exported text must plan and apply again into a
 * second storage. A failure at either step prints the exception text and aborts.
 */
#include "fuzz/IcalFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/VirtualTime.h"
#include "ical/IcalError.h"
#include "ical/IcalExporter.h"
#include "ical/IcalImporter.h"
#include "ical/IcalUidTable.h"
#include "storage/SchedulerStorage.h"

namespace pb::fuzz {

namespace {

// Aborts so the fuzzer keeps the input; the detail is the exception message.
[[noreturn]] void Finding(const char* what, const char* detail) {
    std::fprintf(stderr, "finding: %s: %s\n", what, detail);
    std::abort();
}

}  // namespace

int ImportIcalOnce(const std::uint8_t* data, std::size_t size) {
    TVirtualTime time(EncodeDateTime(2026, 1, 5, 8, 0));
    TFormatSettings format;
    format.StartOfWeek = dMonday;
    TEngineContext context{&time, nullptr, &format};
    TSchedulerStorage storage(context);
    TIcalUidTable uids;
    TIcalImportOptions options;
    options.WeekStart = dMonday;
    options.Now = time.Now();
    options.HorizonDays = 400;
    TIcalImportPlan plan;
    try {
        plan = PlanIcalImport(std::string_view(reinterpret_cast<const char*>(data), size), options);
    } catch (const EIcalError&) {
        return 0;  // refused whole: the expected outcome for most inputs
    }
    try {
        ApplyIcalImport(storage, uids, plan, false);
    } catch (const EPocketbellError& e) {
        // A plan that passed every check must be storable.
        Finding("a checked plan failed to apply", e.what());
    }
    // What was imported must export, and that export must import again.
    TIcalExportOptions exportOptions;
    exportOptions.Uids = &uids;
    // Expansion reaches 400 days past the clock, the same span as the import horizon.
    exportOptions.ExpandUntil = time.Now() + 400;
    const std::string text = ExportIcal(storage, exportOptions).Text;
    try {
        // The export is planned with the same options as the first import.
        TIcalImportPlan again = PlanIcalImport(text, options);
        TIcalUidTable otherUids;
        TSchedulerStorage other(context);
        ApplyIcalImport(other, otherUids, again, false);
    } catch (const EPocketbellError& e) {
        Finding("the export of an import does not import", e.what());
    }
    return 0;
}

}  // namespace pb::fuzz
