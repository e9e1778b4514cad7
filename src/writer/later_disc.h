// The next book closure of a sample disc.
#pragma once

#include "writer/sample_disc.h"

#include <filesystem>

namespace regdisc::sample {

// Writes the disc after `options.after` under `folder`. Throws DiscWriteError.
void writeLaterDisc(const std::filesystem::path &folder, const SampleOptions &options);

}  // namespace regdisc::sample
