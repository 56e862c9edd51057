-- Lua condition NPC: the conditions named in LuaCondList.txt.
function samplecond(actor)
  return true
end
