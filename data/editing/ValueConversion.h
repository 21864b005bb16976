#pragma once
#include "data/DatabaseError.h"
#include "data/store/Value.h"

#include <string>
#include <string_view>

namespace data {

// What a column makes of a typed text, after SQLite's rules for a declared
// type: INT -> Integer; CHAR, CLOB, TEXT -> Text; BLOB or none -> Blob;
// REAL, FLOA, DOUB -> Real; anything else -> Numeric.
enum class Affinity { Integer, Real, Numeric, Text, Blob };

Affinity affinityOf(std::string_view declaredType);

// A typed text that the column cannot take; nothing has been written.
class ConversionError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The value to write for what the user typed into a field. Text keeps the
// text as typed; in any other column a blank text is NULL. Integer and Real
// take numbers only (throws ConversionError naming the text and the field);
// Numeric passes the text on for the engine to convert exactly; Blob reads a
// number as a number and anything else as text, as a literal would.
Value valueFromText(const std::string &typed, Affinity affinity, const std::string &fieldName);

} // namespace data
