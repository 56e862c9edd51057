/*
 * Every caller shares one service table, built on first use.
 */
#include "world/maps/EnvirServices.h"

namespace quarn {

TEnvirServices& EnvirServices() {
  static TEnvirServices s;
  return s;
}

}  // namespace quarn
