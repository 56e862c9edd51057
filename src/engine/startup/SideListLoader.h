#pragma once
// The loads of the side lists (deny names, master lists, drop limits, take-off
// list, dummy names), which the foundation's TSideLists serves, in front of
// the data loader that answers every other load.
#include <memory>

#include "engine/startup/ServiceParts.h"

namespace quarn {

class TSideLists;

std::unique_ptr<IDataLoader> MakeSideListLoader(IDataLoader& inner, TSideLists& lists);

}  // namespace quarn
