/*
 * Conversions, equality and ordering of TValue. Each typed read dispatches on Kind(): integer
 * kinds are widened through IntegerOf, float, currency, date and boolean kinds become a double
 * through NumberOf, and text is parsed with the locale-free from_chars. A kind that a read cannot
 * take ends in ConversionFailed, which throws EConvertError. AsInteger narrows AsInt64, and
 * AsString is the common form through which 8-bit and wide text meet. CompareValues orders by Rank
 * group first and by value only within a group, recursing into lists.
 */
#include "common/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/Errors.h"

namespace pb {

namespace {

// Every conversion failure in this file ends here, with the source kind's name from KindName and
// the target's name; it never returns.
[[noreturn]] void ConversionFailed(TValueKind from, const char* to) {
    throw EConvertError(std::string("Could not convert variant of type (") + KindName(from) +
                        ") into type (" + to + ")");
}

// Relies on the enum order, in which ShortInt through Int64 are contiguous: vkByte and vkLongWord
// count as integers, vkSingle does not.
bool IsIntegerKind(TValueKind k) {
    return k >= vkShortInt && k <= vkInt64;
}

// Widens any integral alternative to int64. bool is excluded because it is integral too, and every
// other alternative gives 0, so callers check the kind first. A uint32 of 4294967295 stays
// 4294967295 and does not become -1.
std::int64_t IntegerOf(const TValue::Storage& v) {
    return std::visit(
        [](const auto& x) -> std::int64_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
                return static_cast<std::int64_t>(x);
            else
                return 0;
        },
        v);
}

// Numeric value of a numeric or boolean kind (booleans count as -1 and 0).
double NumberOf(const TValue& v) {
    switch (v.Kind()) {
        case vkSingle:
            return std::get<float>(v.Raw());
        case vkDouble:
            return std::get<double>(v.Raw());
        case vkCurrency:
            // Currency holds the amount x 10000, so a scaled value of 12345 reads as 1.2345.
            return static_cast<double>(std::get<TCurrency>(v.Raw()).scaled) / 10000.0;
        case vkDate:
            return std::get<TDateValue>(v.Raw()).days;
        case vkBoolean:
            return std::get<bool>(v.Raw()) ? -1.0 : 0.0;
        default:
            return static_cast<double>(IntegerOf(v.Raw()));
    }
}

// Numbers as text always with a decimal point: the process locale (which a window program
// takes from the user's environment) must not change what a value reads as.
std::string NumberText(double d) {
    char buf[64];
    // Formats like printf %.15g without the locale: 0.1 gives "0.1" and 1e20 gives "1e+20". If
    // to_chars fails, the result is an empty string.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

bool ParseDouble(const std::string& s, double& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // A sign is taken as strtod takes it: one, plus or minus.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    // An empty string or a lone "+" is no number.
    if (first == last)
        return false;
    auto [end, ec] = std::from_chars(first, last, out);
    // The whole text must be consumed and the result finite. "1.5x", " 1", "inf" and "nan" are
    // refused, and "1e400" fails with result_out_of_range.
    return ec == std::errc() && end == last && std::isfinite(out);
}

// Group rank for ordering mixed kinds.
int Rank(TValueKind k) {
    // Every numeric kind, currency and date included, falls into group 3, so they order by value
    // together. Both text kinds share group 4.
    switch (k) {
        case vkNull:
            return 0;
        case vkEmpty:
            return 1;
        case vkBoolean:
            return 2;
        case vkString:
        case vkWideString:
            return 4;
        case vkList:
            return 5;
        default:
            return 3;
    }
}

}  // namespace

const char* KindName(TValueKind kind) {
    static constexpr const char* kNames[] = {
        "Null", "Empty",    "ShortInt", "SmallInt", "Integer", "Byte",
        "Word", "LongWord", "Int64",    "Single",   "Double",  "Currency",
        "Date", "String",   "OleStr",   "Boolean",  "Array"};
    // The table has one entry per kind up to vkList; any higher value reads as Unknown.
    return kind <= vkList ? kNames[kind] : "Unknown";
}

bool TValue::IsNumeric() const {
    TValueKind k = Kind();
    return IsIntegerKind(k) || k == vkSingle || k == vkDouble || k == vkCurrency || k == vkDate;
}

// Integers and booleans convert directly. Other numbers and text go through a double that
// nearbyint rounds, which under the default mode gives 2 for 2.5 and 4 for 3.5.
std::int64_t TValue::AsInt64() const {
    TValueKind k = Kind();
    if (IsIntegerKind(k))
        return IntegerOf(v_);
    if (k == vkBoolean)
        return std::get<bool>(v_) ? -1 : 0;
    double d;
    if (IsNumeric())
        d = NumberOf(*this);
    else if (IsText()) {
        std::string s = AsString();
        std::int64_t i;
        // Text is first tried as an exact integer, so "9007199254740993" keeps all its digits
        // instead of passing through a double. "12.0" and "+5" fail here and fall through to
        // ParseDouble.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        if (ec == std::errc() && p == s.data() + s.size())
            return i;
        if (!ParseDouble(s, d))
            ConversionFailed(k, "Int64");
    } else
        ConversionFailed(k, "Int64");
    // Banker's rounding, as variant conversion to an integer does.
    double r = std::nearbyint(d);
    // The bounds are ±2^63: exactly 2^63 lies past the int64 maximum and is refused, while -2^63
    // fits. Because the test is negated, NaN is refused too.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        ConversionFailed(k, "Int64");
    return static_cast<std::int64_t>(r);
}

// Narrowing is checked after the int64 read, so 3000000000 from any kind throws with the target
// Integer.
std::int32_t TValue::AsInteger() const {
    std::int64_t v = AsInt64();
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        ConversionFailed(Kind(), "Integer");
    return static_cast<std::int32_t>(v);
}

double TValue::AsDouble() const {
    TValueKind k = Kind();
    // Booleans read as -1.0 and 0.0.
    if (IsNumeric() || k == vkBoolean)
        return NumberOf(*this);
    if (IsText()) {
        double d;
        // Text parses without the locale, so "1.5" is 1.5 whatever decimal separator the process
        // uses.
        if (ParseDouble(AsString(), d))
            return d;
    }
    ConversionFailed(k, "Double");
}

// A number is true when nonzero, and NaN is true since NaN != 0. Text accepts only the three
// listed spellings of each word; "yes" or "1" throw.
bool TValue::AsBoolean() const {
    TValueKind k = Kind();
    if (k == vkBoolean)
        return std::get<bool>(v_);
    if (IsNumeric())
        return NumberOf(*this) != 0;
    if (IsText()) {
        std::string s = AsString();
        if (s == "True" || s == "true" || s == "TRUE")
            return true;
        if (s == "False" || s == "false" || s == "FALSE")
            return false;
    }
    ConversionFailed(k, "Boolean");
}

std::string TValue::AsString() const {
    switch (Kind()) {
        case vkString:
            return std::get<std::string>(v_);
        case vkWideString:
            // Wide text comes out as UTF-8, so both text kinds compare by the same bytes.
            return Utf16ToUtf8(std::get<std::u16string>(v_));
        case vkBoolean:
            return std::get<bool>(v_) ? "True" : "False";
        case vkSingle:
        case vkDouble:
        case vkCurrency:
        case vkDate:
            // These kinds print through NumberText, so a date shows as its day count, such as 1.5.
            return NumberText(NumberOf(*this));
        default:
            if (IsIntegerKind(Kind()))
                return std::to_string(IntegerOf(v_));
            // Null, empty and lists have no text form and throw.
            ConversionFailed(Kind(), "String");
    }
}

bool TValue::operator==(const TValue& other) const {
    TValueKind a = Kind(), b = other.Kind();
    // Null and empty settle equality by kind before any conversion could throw on them.
    if (a == vkNull || b == vkNull || a == vkEmpty || b == vkEmpty)
        return a == b;
    if (IsIntegerKind(a) && IsIntegerKind(b))
        return IntegerOf(v_) == IntegerOf(other.v_);
    if ((IsNumeric() || a == vkBoolean) && (other.IsNumeric() || b == vkBoolean)) {
        // A boolean equals only a boolean: True is unequal to the number -1 here, although it
        // converts to -1.
        if (a == vkBoolean || b == vkBoolean)
            return a == b && AsBoolean() == other.AsBoolean();
        // Mixed numeric kinds compare as doubles, so Currency(10000), Integer 1 and Double 1.0 are
        // all equal.
        return NumberOf(*this) == NumberOf(other);
    }
    if (IsText() && other.IsText()) {
        // Two 8-bit strings compare through references without conversion; mixed text goes through
        // AsString.
        if (a == vkString && b == vkString)
            return StringRef() == other.StringRef();
        return AsString() == other.AsString();
    }
    // Vector equality applies this operator to each element pair.
    if (a == vkList && b == vkList)
        return ListRef() == other.ListRef();
    // Any other pair, such as text against a number, is unequal: "1" is never equal to 1.
    return false;
}

// The group decides first, so every number sorts below every text. Two integer kinds compare
// exactly as int64 and other numbers as doubles, so a NaN compares equal to every number.
int CompareValues(const TValue& a, const TValue& b) {
    int ra = Rank(a.Kind()), rb = Rank(b.Kind());
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
        case 0:
        case 1:
            return 0;
        case 2:
            // False (0) sorts before True (1).
            return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
        case 3: {
            if (IsIntegerKind(a.Kind()) && IsIntegerKind(b.Kind())) {
                std::int64_t x = IntegerOf(a.Raw()), y = IntegerOf(b.Raw());
                return x < y ? -1 : x > y ? 1 : 0;
            }
            double x = NumberOf(a), y = NumberOf(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case 4: {
            int c = (a.Kind() == vkString && b.Kind() == vkString)
                        ? a.StringRef().compare(b.StringRef())
                        : a.AsString().compare(b.AsString());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        default: {
            const TValueList& x = a.ListRef();
            const TValueList& y = b.ListRef();
            // Lists compare lexicographically: the first unequal element decides, otherwise the
            // shorter list is lower, so [1] < [1, 0].
            for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
                if (int c = CompareValues(x[i], y[i]))
                    return c;
            return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
        }
    }
}

}  // namespace pb
