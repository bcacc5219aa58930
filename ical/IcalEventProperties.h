#pragma once
// The properties one event and one VEVENT share, both ways: texts, busy state, label and
// reminder. Times and recurrence are the exporter's and the importer's own business.
#include <cstdint>
#include <string>

#include <libical/ical.h>

namespace pb {

class TSchedulerEvent;

// The fields of an event that travel as VEVENT properties.
struct TIcalEventFields {
    std::string Caption;  // UTF-8
    std::string Location;
    std::string Message;
    std::int32_t State = 2;  // esBusy
    std::int32_t LabelColor = 0x20000000;
    bool Reminder = false;
    std::int32_t ReminderMinutes = 15;
};

TIcalEventFields FieldsOfEvent(const TSchedulerEvent& event);
// Adds SUMMARY, LOCATION, DESCRIPTION, TRANSP, X-POCKETBELL-STATE, CATEGORIES,
// X-POCKETBELL-LABEL and a VALARM to the VEVENT.
void AddEventProperties(icalcomponent* vevent, const TIcalEventFields& fields);
// The properties the fields are read from, gathered in the reader's own walk over a VEVENT's
// properties (one walk for everything it reads): of SUMMARY, LOCATION, DESCRIPTION, TRANSP,
// STATUS and CATEGORIES the first counts, of the state and label X-properties the last.
class TIcalFieldProperties {
public:
    void Take(icalproperty* p, icalproperty_kind kind);

private:
    friend TIcalEventFields ReadEventProperties(icalcomponent*, const TIcalFieldProperties&,
                                                double, double);
    const char* summary_ = nullptr;
    const char* location_ = nullptr;
    const char* description_ = nullptr;
    icalproperty* transp_ = nullptr;
    icalproperty* status_ = nullptr;
    icalproperty* firstCategories_ = nullptr;
    std::int32_t xState_ = -1;
    std::int32_t xLabel_ = 0;
    bool labelFromX_ = false;
};

// Reads them back; `durationMinutes` turns an alarm relative to the end into one relative to
// the start, `startLocal` an absolute trigger.
TIcalEventFields ReadEventProperties(icalcomponent* vevent, double durationMinutes,
                                     double startLocal);
TIcalEventFields ReadEventProperties(icalcomponent* vevent, const TIcalFieldProperties& taken,
                                     double durationMinutes, double startLocal);
// Writes the fields into an event (inside the caller's editing bracket).
void ApplyEventFields(TSchedulerEvent& event, const TIcalEventFields& fields);

}  // namespace pb
