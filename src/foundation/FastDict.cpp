/*
 * Raises the errors of the TFastDict template from ordinary functions: duplicate keys and
 * out-of-range slots.
 */
#include "foundation/FastDict.h"

#include <stdexcept>

#include "foundation/Log.h"

namespace quarn {

void FastDictRaiseDuplicate() { throw std::runtime_error("Key重复"); }

void FastDictRaiseRange(int count, int index) {
  throw std::out_of_range(StrFormat("行号溢出:Count:%d CurIdx:%d", count, index));
}

}  // namespace quarn
