-- The sample's Lua merchant: a click shows the grocer's main page through
-- the text-script runner and walks the player over to the grocer; then the
-- merchant's own page, a button and a question follow. From its page
-- "@luagift" gives three potions (giveitem), "@luaback" takes two back
-- (takeitem), "@luaskill" teaches the basic sword skill and forces PK mode
-- for two seconds (addskill, setattackmode), "@luanote" counts the visits in
-- a server-wide value and the merchant's INI file and tells the player,
-- "@luatrain" gives 1000 experience and 7 armour for ten minutes
-- (changeexp, changehumability), "@luapet" gives the player a puppy, calls
-- it out and tells how many pets the player has (createpet, recallpet,
-- getpetcount). The file is GBK, as Lua files without a byte order mark
-- are.
function main(actor)
  callscript(actor, "Grocer-0", "@main")
  gotonow(actor, 18, 22)
  say(actor, "Lua merchant: fresh goods at the grocer's. <Greet/@diyfunc_greet> <Gift/@luagift> <Take back/@luaback> <Train/@luaskill> <Note/@luanote> <Level up/@luatrain> <Slave/@luaslave> <Move/@luamove> <Pet/@luapet>")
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

function luaskill(actor)
  addskill(actor, 3, 1)
  setattackmode(actor, 6, 2, 0, 0)
end

-- A server-wide count (G7) kept also in the merchant's INI file through
-- the INI cache, which is written out at the latest when the server stops.
function luanote(actor)
  setsysvar("G7", getsysvar("G7") + 1)
  writeinibycache("LuaNote.ini", "Visits", "count", tostring(getsysvar("G7")))
  sendmsg(actor, 1, "Lua note: visit " .. readinibycache("LuaNote.ini", "Visits", "count"))
end

function luatrain(actor)
  changeexp(actor, "+", 1000)
  changehumability(actor, 1, 7, 600)
end

-- "@luaslave" summons a chicken as the player's slave (recallmob) and
-- kills the free monsters of the town, its scarecrow among them
-- (killmonsters); they come back with their spawns.
function luaslave(actor)
  recallmob(actor, "鸡", "1", 0, 0, 0, 0)
  killmonsters("0", "*", 0, false)
end

function luamove(actor)
  mapmove(actor, "0", 22, 24, 0)
  genmon("0", 23, 24, "稻草人", 0, 1)
  setontimer(actor, 110, 1, 1)
end

-- A level 2 puppy (monster 14, race 999) for the player, called out at
-- once; the count follows as a message.
function luapet(actor)
  createpet(actor, "小狗", 2)
  recallpet(actor, "X")
  sendmsg(actor, 1, "Lua pets: " .. tostring(getpetcount(actor)))
end
