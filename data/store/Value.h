#pragma once
#include <cstdint>
#include <string>

namespace data {

enum class ValueType : std::uint8_t { Null, Integer, Real, Text, Blob };

// One database value as the engine typed it. Used for single cells that leave
// the row store (editing, binding); the store itself keeps cells packed.
struct Value {
    ValueType type = ValueType::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes; // UTF-8 text or blob bytes

    static Value null() { return {}; }
    static Value fromInteger(std::int64_t v) { Value x; x.type = ValueType::Integer; x.integer = v; return x; }
    static Value fromReal(double v) { Value x; x.type = ValueType::Real; x.real = v; return x; }
    static Value fromText(std::string v) { Value x; x.type = ValueType::Text; x.bytes = std::move(v); return x; }
    static Value fromBlob(std::string v) { Value x; x.type = ValueType::Blob; x.bytes = std::move(v); return x; }

    bool isNull() const { return type == ValueType::Null; }
    bool operator==(const Value &) const = default;
};

} // namespace data
