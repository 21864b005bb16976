// libFuzzer entry for the two text rules: both must take any bytes, never
// read past them and never hang.
#include "sql/ColonParameters.h"
#include "sql/TableName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    // Each dot joined into the name stands for a dot of the text.
    if (sql::tableName(text).size() > size)
        std::abort();

    const sql::ColonParameters replaced = sql::replaceColonParameters(text);
    if (text.find(':') == std::string_view::npos && (replaced.text != text || replaced.parameterCount != 0))
        std::abort();
    if (replaced.text.size() > size)
        std::abort();
    return 0;
}
