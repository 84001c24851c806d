-- The level pack "spring" of 1.2.0.5: a hundred more levels in spring colours. Every level is
-- a number of tiles to tap; later ones spawn faster and let tiles vanish sooner.
local levels = {}

levels.COUNT = 600
levels.PACK = "spring"

local COLORS = { "#FF7AA2", "#7BD389", "#FFD166", "#6EC3F4", "#C792EA", "#F4A261" }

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
