-- Lua function NPC: the actions named in LuaFuncList.txt.
function samplefunc(actor)
  return 0
end
