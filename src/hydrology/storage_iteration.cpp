#include "hydrology/storage_iteration.h"

#include <cmath>

namespace stormsewer {

void start_storage_iteration(StorageIteration& iteration, const SystemParameters& parameters,
                             const LineRecord& record, std::size_t k, const Catchment& catchment,
                             float total_surface_ha) {
    // The upstream lines whose pipes store water for this one: none for an
    // EXT line; from the branch start for an INT line (from line 1 before
    // any EXT line); from line 1 for a MAIN line. Their sums end at line k-1.
    float upstream_volume = 0;
    std::size_t first_line = k;  // k: nothing upstream
    if (record.kind == INT) {
        first_line = catchment.branch_start == 0 ? 1 : catchment.branch_start;
        upstream_volume = catchment.sums.branch_pipe_volume;
    } else if (record.kind != EXT) {
        first_line = 1;
        upstream_volume = catchment.sums.all_pipe_volume;
    }

    float base_vo = parameters.v0;
    if (first_line < k) {
        base_vo = static_cast<float>(static_cast<double>(upstream_volume) /
                                         static_cast<double>(total_surface_ha) +
                                     parameters.v0);
    }

    iteration.base_vo = base_vo;
    iteration.vo = base_vo;
    iteration.working_vop = FIRST_PIPE_VOLUME_M3;
    iteration.counter = 0;
}

void begin_iteration(StorageIteration& iteration, const SystemParameters& parameters, float kc,
                     float total_surface_ha) {
    iteration.counter += 1;
    iteration.previous_vop = iteration.working_vop;
    const double n_eff = parameters.n_eff;
    iteration.u = std::pow(static_cast<double>(kc) / iteration.vo, (1.0 - n_eff) / n_eff);
    iteration.q = static_cast<float>(iteration.u * total_surface_ha);
    iteration.vo_shown = iteration.vo;
}

void apply_section(StorageIteration& iteration, float section_m2, float length_m,
                   float total_surface_ha) {
    iteration.section_m2 = section_m2;
    // The product of two singles is exact in double.
    iteration.working_vop = static_cast<double>(length_m) * section_m2;
    iteration.vo = static_cast<float>(iteration.working_vop / total_surface_ha +
                                      static_cast<double>(iteration.base_vo));
}

bool has_converged(const StorageIteration& iteration, double tolerance) {
    const double difference = std::fabs(iteration.working_vop - iteration.previous_vop);
    // A difference that is not a number counts as settled: a VOP that is not
    // a number stays so, and the iteration would otherwise run to its limit.
    return difference <= tolerance || std::isnan(difference);
}

}  // namespace stormsewer
