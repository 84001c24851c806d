-- The level pack: how many levels there are and what each asks of the player. Every level is
-- a number of tiles to tap; later ones spawn faster and let tiles vanish sooner.
local levels = {}

levels.COUNT = 500
levels.PACK = "classic"

local COLORS = { "#F25F5C", "#FFB300", "#43B581", "#3FA9F5", "#A66CFF" }

function levels.get(level)
  return {
    level = level,
    target = 8 + 2 * math.min(level, 20),
    spawnEvery = math.max(0.25, 0.5 - level * 0.01),
    lifetime = math.max(1.2, 3.5 - level * 0.05),
    maxTiles = math.min(4 + level // 5, 12),
    color = COLORS[(level - 1) % #COLORS + 1],
  }
end

-- The line the level list shows under a level's name.
function levels.describe(level)
  return "tap " .. levels.get(level).target .. " tiles"
end

return levels
