// The quantity fixed for the whole run, chosen once at the menu.
#pragma once

namespace stormsewer {

// The menu's answers: 1 speed, 2 shear stress, 3 slope.
enum class DesignMode { speed = 1, shear_stress = 2, slope = 3 };

}  // namespace stormsewer
