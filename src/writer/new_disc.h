// A new sample disc, made from the seed alone.
#pragma once

#include "writer/sample_disc.h"

#include <filesystem>

namespace regdisc::sample {

// Writes a new disc of `options.records` holder records under `folder`; calls and clears
// `options.pdfDataSetsWritten` once the data sets with a PDF copy are written. Throws
// DiscWriteError.
void writeNewDisc(const std::filesystem::path &folder, SampleOptions &options);

}  // namespace regdisc::sample
