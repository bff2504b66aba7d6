#pragma once

// Time and memory of the benchmark programs.

#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace bench {

inline double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Memory {
    qint64 rss = 0;
    qint64 peak = 0;
};

// VmRSS and VmHWM of /proc/self/status in bytes.
inline Memory memory() {
    Memory result;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kilobytes = [&line] {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        };
        if (line.startsWith("VmRSS:"))
            result.rss = kilobytes();
        else if (line.startsWith("VmHWM:"))
            result.peak = kilobytes();
    }
    return result;
}

// Returns freed memory to the system and starts a new peak.
inline Memory memoryBaseline() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return memory();
}

inline double megabytes(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// The value below which the given share of the sorted times lies.
inline double percentile(std::vector<double> times, double share) {
    std::sort(times.begin(), times.end());
    const auto index = std::min(times.size() - 1, size_t(share * double(times.size() - 1) + 0.5));
    return times.at(index);
}

} // namespace bench
