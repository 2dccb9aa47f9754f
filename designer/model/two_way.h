// The two-way crossover: a low-pass network for driver 1 and a high-pass network for driver 2.
#pragma once

#include "designer/model/design_model.h"

namespace designer {

// Fills choice, components, componentCount and network of slots 1 and 2 from `order`,
// `crossoverFrequencyHz`, `lpImpedance`, `hpImpedance` and `family`; orders 2 and 4 keep only
// the family's validity flag (orders 1 and 3 leave both flags as they are). The entries must
// lie in their ranges; an order outside 1..4 changes nothing.
void designTwoWay(DesignModel& design);

}  // namespace designer
