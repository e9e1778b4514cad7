// How many threads a piece of work that can be shared out takes: one a core, at most four
// (more gain little on a register's index and would crowd a shared machine).
#pragma once

#include <algorithm>
#include <thread>

namespace regdisc {

inline unsigned threadsACore()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace regdisc
