#pragma once

#include <array>
#include <cstdint>

namespace jet {

inline constexpr int PageSize = 4096;
/// Jet's limit on the size of a database file: 2 GiB.
inline constexpr std::uint32_t MaxPages = 524'288;

} // namespace jet

using Page = std::array<std::uint8_t, jet::PageSize>;
