// find FILE TEXT: the events whose caption and message hold a text.
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/EventOutput.h"
#include "find/TextSearch.h"
#include "queries/CompareEvents.h"
#include "queries/SchedulerEventList.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

int RunFind(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    const std::string& text = args.Positionals()[1];
    // The two flags combine into one bit set for MatchesSearchText; with neither flag set, options
    // is 0.
    unsigned options = (args.Has("case-sensitive") ? soCaseSensitive : 0u) |
                       (args.Has("whole-words") ? soWholeWords : 0u);
    // Nothing is expanded: the week start plays no part.
    TCliSession session(env.Clock, nullptr, dMonday);
    session.Load(fileName);
    TSchedulerStorage& storage = session.Storage();

    // Every stored event counts once, whatever its type; a series is not expanded.
    TSchedulerEventList matches;
    for (int i = 0; i < storage.EventCount(); ++i) {
        TSchedulerEvent& event = storage.Events(i);
        // SearchedText joins the caption and message first, so TEXT is looked for in that combined
        // text.
        if (MatchesSearchText(SearchedText(event.Caption(), event.Message()), text, options))
            matches.Add(&event);
    }
    // Sorted once before either output form, so the JSON and the text list share one order.
    matches.Sort(CompareEvents);

    // With --json, no match gives an empty array; the "No event holds" line is written only in
    // text mode.
    if (args.Has("json")) {
        TJsonWriter json(env.Out);
        json.BeginArray();
        for (int i = 0; i < matches.Count(); ++i)
            WriteEventJson(json, *matches.Items(i));
        json.EndArray();
    } else {
        for (int i = 0; i < matches.Count(); ++i)
            env.Out << EventLine(*matches.Items(i)) << '\n';
        if (matches.Count() == 0)
            env.Out << "No event holds \"" << OneLine(text) << "\".\n";
    }
    return 0;
}

}  // namespace

const TCliCommand& FindCommand() {
    static const TCliCommand command{
        "find",
        "find FILE TEXT [--case-sensitive] [--whole-words] [--json]",
        "the events whose caption or message hold a text",
        "Lists the stored events whose text (caption, \". \", message) holds TEXT, as\n"
        "Pocketbell's Find does: all-day and long events first, then by start. A\n"
        "series is listed once. Without --case-sensitive, letters compare without\n"
        "case (accented Latin letters included).\n\n"
        "  --case-sensitive   compare letters as they are\n"
        "  --whole-words      only occurrences between non-letters and non-digits\n"
        "  --json             a JSON array of the events, every field by its field name\n",
        {{"case-sensitive", false}, {"whole-words", false}, {"json", false}},
        2,
        RunFind};
    return command;
}

}  // namespace pb
