#include "world/creature/AnimalObject.h"

namespace quarn {

TAnimalObject::TAnimalObject(std::int32_t nRace) : TBaseObject(nRace), m_nCreateRace(nRace) {}

void TAnimalObject::Run() { TBaseObject::Run(); }

void TAnimalObject::Operate(TProcessMessage& msg) { TBaseObject::Operate(msg); }

}  // namespace quarn
