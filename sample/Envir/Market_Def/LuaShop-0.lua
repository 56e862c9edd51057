-- The sample's Lua merchant: a click shows the grocer's main page through
-- the text-script runner and walks the player over to the grocer.
-- "@luagift" gives three potions (giveitem), "@luaback" takes two back
-- (takeitem). The file is GBK, as Lua files without a byte order mark are.
function main(actor)
  callscript(actor, "Grocer-0", "@main")
  gotonow(actor, 18, 22)
end

function luagift(actor)
  local ok, item = giveitem(actor, "金创药", 3)
  if ok then release_print("luagift " .. tostring(item)) end
end

function luaback(actor)
  release_print("luaback " .. tostring(takeitem(actor, "金创药", 2)))
end
