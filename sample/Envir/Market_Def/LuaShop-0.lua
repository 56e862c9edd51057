-- The sample's Lua merchant: a click shows the grocer's main page through
-- the text-script runner and walks the player over to the grocer; then the
-- merchant's own page, a button and a question follow. From its page
-- "@luagift" gives three potions (giveitem), "@luaback" takes two back
-- (takeitem), "@luamove" moves the player, makes a scarecrow beside it and
-- starts player timer 110 (the manager's "@OnTimer110" sends a line). The
-- file is GBK, as Lua files without a byte order mark are.
function main(actor)
  callscript(actor, "Grocer-0", "@main")
  gotonow(actor, 18, 22)
  say(actor, "Lua merchant: fresh goods at the grocer's. <Greet/@diyfunc_greet> <Gift/@luagift> <Take back/@luaback> <Move/@luamove>")
  addbutton(actor, 104, 1, "@diyfunc_greet")
  messagebox(actor, "Visit the grocer?", "Yes", "")
end

-- The button's label: the player's client may ask for it only under the
-- button's index and sub-id.
function diyfunc_greet(actor)
  sendmsgnew(actor, 250, 0, "The Lua merchant greets you.", 0, 3)
end

function luagift(actor)
  local ok, item = giveitem(actor, "金创药", 3)
  if ok then release_print("luagift " .. tostring(item)) end
end

function luaback(actor)
  release_print("luaback " .. tostring(takeitem(actor, "金创药", 2)))
end

function luamove(actor)
  mapmove(actor, "0", 22, 24, 0)
  genmon("0", 23, 24, "稻草人", 0, 1)
  setontimer(actor, 110, 1, 1)
end
