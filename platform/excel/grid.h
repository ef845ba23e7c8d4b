// The classic worksheet grid that the application offers.
#pragma once

namespace excel_server {

inline constexpr int kRows = 65536;
inline constexpr int kColumns = 256;

}  // namespace excel_server
