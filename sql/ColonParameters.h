#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sql {

struct ColonParameters {
    std::string text;            // the SQL with each :name replaced by '?' and '::' by ':'
    std::size_t parameterCount = 0;
};

// Rewrites colon parameters outside quoted literals. UTF-8 in and out; every
// character the rule looks at is ASCII, so a byte scan is exact.
ColonParameters replaceColonParameters(std::string_view sqlText);

} // namespace sql
