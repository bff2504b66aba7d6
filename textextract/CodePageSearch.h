#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>

// The code of a unit in a converter table held as two parallel arrays sorted
// by unit; 0 when the unit is not in the table.
template <std::size_t N>
quint16 FindSortedCode(const quint16 (&units)[N], const quint16 (&codes)[N], quint16 unit) {
    const quint16* found = std::lower_bound(units, units + N, unit);
    return found != units + N && *found == unit ? codes[found - units] : 0;
}
