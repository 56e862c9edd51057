#pragma once
// The five identity registries of the process. The service start creates
// them in this order (creatures, events, groups, items, guilds) with the
// functions that return each class's identity field, and the stop frees
// them in the same order.
#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TBaseObject;
class TEvent;
class TGroup;
class TUserItem;
class TGUild;

extern TObjIdentOf<TBaseObject>* G_CretIdent;
extern TObjIdentOf<TEvent>* G_EventIdent;
extern TObjIdentOf<TGroup>* G_GroupIdent;
extern TObjIdentOf<TUserItem>* G_ItemIdent;
extern TObjIdentOf<TGUild>* G_GuildIdent;

struct TObjIdentFields {
  TObjNodeInfor* (*BaseObjectStruP)(TBaseObject*) = nullptr;
  TObjNodeInfor* (*EventStruP)(TEvent*) = nullptr;
  TObjNodeInfor* (*GroupStruP)(TGroup*) = nullptr;
  TObjNodeInfor* (*BaseItemStruP)(TUserItem*) = nullptr;
  TObjNodeInfor* (*GuildStruP)(TGUild*) = nullptr;
};

// Creates the five registries (a second call does nothing).
void CreateObjIdents(const TObjIdentFields& fields = {});
// Frees them; every identity resolves to nothing afterwards.
void FreeObjIdents();

}  // namespace quarn
