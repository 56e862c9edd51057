#include "world/creature/AnimalObject.h"

namespace quarn {

TAnimalObject::TAnimalObject(std::int32_t nRace) : TBaseObject(nRace), m_nCreateRace(nRace) {}

void TAnimalObject::Run() { TBaseObject::Run(); }

bool TAnimalObject::Operate(TProcessMessage& msg) { return TBaseObject::Operate(msg); }

}  // namespace quarn
