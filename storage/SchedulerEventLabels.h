#pragma once
// The label table: named colours an event can carry in its LabelColor field. The event
// stores only the colour; the table gives it a caption.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pb {

class TSchedulerEventLabel {
public:
    TSchedulerEventLabel(std::string caption, std::int32_t color, int index)
        : caption_(std::move(caption)), color_(color), index_(index) {}
    const std::string& Caption() const { return caption_; }
    // Red in the low byte, then green and blue; 0x20000000 is "no label colour".
    std::int32_t Color() const { return color_; }
    int Index() const { return index_; }

private:
    std::string caption_;
    std::int32_t color_;
    int index_;
};

class TSchedulerEventLabels {
public:
    // The eleven labels of the program, "None" first.
    TSchedulerEventLabels();

    int Count() const { return static_cast<int>(items_.size()); }
    // ERangeError for an index out of range.
    const TSchedulerEventLabel& Items(int index) const;
    TSchedulerEventLabel& Add(std::string caption, std::int32_t color);
    // Index of the first label whose colour equals the given one once both are resolved to
    // plain red-green-blue values, or -1.
    int IndexOfColor(std::int32_t color) const;

    // Turns system colour constants (high bit set) into their current values; set by the
    // user interface. Without it every colour compares as it is.
    std::function<std::int32_t(std::int32_t)> ResolveSystemColor;

private:
    std::int32_t ColorToRGB(std::int32_t color) const;
    std::vector<TSchedulerEventLabel> items_;
};

// The one label table of the program, built on first use.
TSchedulerEventLabels& EventLabels();

}  // namespace pb
