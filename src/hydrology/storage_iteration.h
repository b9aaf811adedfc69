// The storage iteration of the linear reservoir model: VO -> U -> Q ->
// section -> VOP -> VO, until two successive VOP agree within MIN.
#pragma once

#include <cstddef>

#include "hydrology/catchment.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"

namespace stormsewer {

inline constexpr double FIRST_PIPE_VOLUME_M3 = 1000.0;
inline constexpr int ITERATION_LIMIT = 20;

struct StorageIteration {
    double working_vop = FIRST_PIPE_VOLUME_M3;
    double previous_vop = 0;
    float base_vo = 0;
    float vo = 0;
    float vo_shown = 0;
    double u = 0;
    float q = 0;
    float section_m2 = 0;
    int counter = 0;
};

// Base VO of line k from the pipe volumes upstream (v0 for an EXT line and
// for an empty range), VO = base VO, VOP = 1000, counter = 0.
void start_storage_iteration(StorageIteration& iteration, const SystemParameters& parameters,
                             const LineRecord& record, std::size_t k, const Catchment& catchment,
                             float total_surface_ha);

// counter + 1, previous VOP, U from Kc and VO, Q = U x S tot., VO shown.
void begin_iteration(StorageIteration& iteration, const SystemParameters& parameters, float kc,
                     float total_surface_ha);

// VOP = L x A and the new VO. The line's VOP is the working VOP of its
// last section step.
void apply_section(StorageIteration& iteration, float section_m2, float length_m,
                   float total_surface_ha);

// |VOP - previous VOP| <= MIN, or that difference is not a number.
bool has_converged(const StorageIteration& iteration, double tolerance);

}  // namespace stormsewer
