// Shared rules for reading and writing the grade's JSON blocks.
//
// Type rules of every read: a number field takes any JSON number and also true
// or false (1 and 0); an integer field takes any number, a fractional one
// truncated toward zero; boolean and string fields take only their own type. A
// value of the wrong type raises the JSON library's type error, which the code
// that started the read catches and reports.
//
// Each block declares its plain fields once, as a `fields(record, visit)`
// function calling visit("key", member) in order; the same list drives the
// reader (present keys overwrite) and the writer (every key written). A field
// that panels show passes its `FloatField` (grade/records/float_field.h) in place
// of the bare key; here only its key counts.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "grade/records/float_field.h"
#include "platform/json_numbers.h"

namespace gradejson {

using json = nlohmann::json;

inline void readValue(const json& v, float& out) { readJsonFloat(v, out); }
inline void readValue(const json& v, bool& out) { out = v.get<bool>(); }
inline void readValue(const json& v, std::string& out) { out = v.get<std::string>(); }

// The shared whole-number rule: fractions truncate toward zero, values beyond
// the int range saturate instead of overflowing, booleans read as 0 and 1.
inline void readValue(const json& v, int& out) { out = jsonInt32(v); }

// Raises the JSON library's type error unless `v` is an object.
inline void requireObject(const json& v) {
    if (!v.is_object()) (void)v.get<json::object_t>();
}

// Fills the triple from the key when its value is an array of at least 3
// elements; otherwise leaves it unchanged.
inline void readColour3(const json& object, const char* key, std::array<float, 3>& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() < 3) return;
    for (size_t i = 0; i < 3; ++i) readJsonFloat((*it)[i], out[i]);
}

inline json writeColour3(const std::array<float, 3>& c) { return json::array({c[0], c[1], c[2]}); }

// Overwrites the first elements of `out` from an array, as far as it reaches;
// anything but an array leaves `out` unchanged.
template <size_t N>
void readLeadingFloats(const json& v, std::array<float, N>& out) {
    if (!v.is_array()) return;
    for (size_t i = 0; i < N && i < v.size(); ++i) readJsonFloat(v[i], out[i]);
}

template <class T>
json floatArray(const T& values) {
    json a = json::array();
    for (float f : values) a.push_back(f);
    return a;
}

// Visitor that overwrites each field whose key is present. Colour triples go
// through readColour3.
struct FieldReader {
    const json& object;
    template <class Key, class T>
    void operator()(const Key& name, T& field) const {
        const char* key = fieldKey(name);
        if constexpr (std::is_same_v<T, std::array<float, 3>>) {
            readColour3(object, key, field);
        } else {
            const auto it = object.find(key);
            if (it != object.end()) readValue(*it, field);
        }
    }
};

// Visitor that writes every field: floats widened to double, ints as integers.
struct FieldWriter {
    json& object;
    template <class Key, class T>
    void operator()(const Key& name, const T& field) const {
        const char* key = fieldKey(name);
        if constexpr (std::is_same_v<T, std::array<float, 3>>) object[key] = writeColour3(field);
        else object[key] = field;
    }
};

template <class Record, class FieldsFn>
void readFields(const json& object, Record& r, FieldsFn fields) {
    fields(r, FieldReader{object});
}

template <class Record, class FieldsFn>
void writeFields(json& object, const Record& r, FieldsFn fields) {
    fields(r, FieldWriter{object});
}

}  // namespace gradejson
