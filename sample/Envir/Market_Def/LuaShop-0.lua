-- The sample's Lua merchant: a click shows the grocer's main page through
-- the text-script runner and walks the player over to the grocer.
function main(actor)
  callscript(actor, "Grocer-0", "@main")
  gotonow(actor, 18, 22)
end
