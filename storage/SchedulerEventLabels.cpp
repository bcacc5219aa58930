/*
 * Builds the program's single table of event labels, each a caption paired with a colour and
 * numbered by its position. Add appends a label with the next index, and Items reads one with a
 * range check. IndexOfColor maps a stored colour back to a label, comparing both sides after
 * ResolveSystemColor, when set, has turned system colour constants into plain values. EventLabels
 * keeps the table in a function-local static, built on its first call.
 */
#include "storage/SchedulerEventLabels.h"

#include "common/Errors.h"
#include "storage/EventFields.h"

namespace pb {

TSchedulerEventLabels::TSchedulerEventLabels() {
    struct TBuiltIn {
        const char* caption;
        std::int32_t color;
    };
    static constexpr TBuiltIn kLabels[] = {
        {"None", kDefaultLabelColor},    {"Important", 0x008496FC},
        {"Business", 0x00E49E84},        {"Personal", 0x0064DEA4},
        {"Vacation", 0x00D4E6E4},        {"Must Attend", 0x0074B6FC},
        {"Travel Required", 0x00F4EE84}, {"Needs Preparation", 0x0084CED4},
        {"Birthday", 0x00F4A6C4},        {"Anniversary", 0x00C4CEA4},
        {"Phone Call", 0x0074E6FC}};
    // The labels are added in array order, so "None" gets index 0.
    for (const TBuiltIn& label : kLabels)
        Add(label.caption, label.color);
}

const TSchedulerEventLabel& TSchedulerEventLabels::Items(int index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

TSchedulerEventLabel& TSchedulerEventLabels::Add(std::string caption, std::int32_t color) {
    // Count() is read before the new item is added, so the index equals the label's position.
    items_.emplace_back(std::move(caption), color, Count());
    return items_.back();
}

std::int32_t TSchedulerEventLabels::ColorToRGB(std::int32_t color) const {
    // Only negative colours, those with the high bit set, go through the resolver.
    if (color < 0 && ResolveSystemColor)
        return ResolveSystemColor(color);
    return color;
}

int TSchedulerEventLabels::IndexOfColor(std::int32_t color) const {
    std::int32_t wanted = ColorToRGB(color);
    // The first label in order wins when colours repeat. -1 is returned when none matches.
    for (const TSchedulerEventLabel& label : items_)
        if (ColorToRGB(label.Color()) == wanted)
            return label.Index();
    return -1;
}

TSchedulerEventLabels& EventLabels() {
    static TSchedulerEventLabels labels;
    return labels;
}

}  // namespace pb
