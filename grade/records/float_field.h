// How one number of a grade block is described beside its record, so that its
// JSON key, its keyframe path, its panel row and its reset all come from one
// declaration.
//
// A block declares its fields once as `fields(record, visit)`, calling
// visit(key, member) for each stored field in order. A number that a panel
// shows as a slider passes a `FloatField` in place of its bare key: the key,
// the slider's range, the value its reset gives, whether keyframes may animate
// it, and the row's caption, control id and value text. Readers and writers of
// the JSON see only the key (`fieldKey`).
#pragma once

#include <array>
#include <string>
#include <type_traits>

// How a panel row prints its value.
enum class ValueText {
    kPercent,   // value x 100 rounded, "%d%%"
    kFixed1,    // "%.1f"
    kFixed2,    // "%.2f"
    kInt,       // "%d" of the integer part
    kSigned0,   // "%+.0f"
    kSignedEv,  // "%+.2f EV"
};

struct FloatField {
    const char* key;  // JSON key, and the last piece of the keyframe path
    float min, max;   // the slider's range
    float reset;      // what a right-click on the row, or the panel's reset, sets
    bool animatable;  // keyframes may address it by its path
    const char* label;
    const char* id;
    ValueText text;
};

inline constexpr bool kKeyed = true;
inline constexpr bool kNotKeyed = false;

inline const char* fieldKey(const char* key) { return key; }
inline const char* fieldKey(const FloatField& field) { return field.key; }

template <class Field, class Value>
inline constexpr bool isFloatField =
    std::is_same_v<std::decay_t<Field>, FloatField> && std::is_same_v<std::decay_t<Value>, float>;

// The animatable number of `record` whose key is `key`; null for any other key,
// so a name that is not in the list never reaches another field.
template <class Record, class FieldsFn>
float* animatableField(Record& record, FieldsFn fields, const std::string& key) {
    float* found = nullptr;
    fields(record, [&](const auto& field, auto& value) {
        if constexpr (isFloatField<decltype(field), decltype(value)>) {
            if (!found && field.animatable && key == field.key) found = &value;
        }
    });
    return found;
}

// Sets every described number of `record` to its reset value.
template <class Record, class FieldsFn>
void resetFloatFields(Record& record, FieldsFn fields) {
    fields(record, [](const auto& field, auto& value) {
        if constexpr (isFloatField<decltype(field), decltype(value)>) value = field.reset;
    });
}
