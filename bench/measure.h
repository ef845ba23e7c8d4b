// What both workbook benchmarks share: the block's numbers, so that each writes the
// same cells, and the timing and memory of one phase.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// Numbers with all 17 digits, as measured data has them: the worst case for the file's size.
inline double value(int32_t row, int32_t column) {
    uint64_t x = (uint64_t(row) << 8 | uint64_t(column)) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return double(x >> 11) * 0x1.0p-53 * 1000.0;
}

inline long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

struct PhaseResult {
    double seconds;
    long grownKiB;  // resident size at the end less at the start
};

// A phase's peak is its own: the kernel's high-water mark starts again at the current size.
class Phase {
public:
    explicit Phase(const char* name) : name_(name), rssBefore_(statusKiB("VmRSS:")) {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = Clock::now();
    }
    PhaseResult finish() const {
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const long peak = statusKiB("VmHWM:");
        const long rss = statusKiB("VmRSS:");
        std::printf("%-34s %8.2f s   peak %7.1f MiB   resident %7.1f MiB (%+.1f)\n", name_, seconds,
                    peak / 1024.0, rss / 1024.0, (rss - rssBefore_) / 1024.0);
        return {seconds, rss - rssBefore_};
    }

private:
    using Clock = std::chrono::steady_clock;
    const char* name_;
    long rssBefore_;
    Clock::time_point start_;
};

}  // namespace bench
