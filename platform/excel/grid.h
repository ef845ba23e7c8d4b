// The worksheet grid that the application offers: A1 to XFD1048576.
#pragma once

namespace excel_server {

inline constexpr int kRows = 1048576;
inline constexpr int kColumns = 16384;

}  // namespace excel_server
