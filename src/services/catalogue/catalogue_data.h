#pragma once
// The contract units' data files, embedded at build time in registration order.

#include <cstddef>

namespace korva::services::catalogue_data {

struct EmbeddedUnit {
    const char *file;
    const char *data;
    std::size_t size;
};

extern const EmbeddedUnit kUnits[];
extern const int kUnitCount;

}  // namespace korva::services::catalogue_data
