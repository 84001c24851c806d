-- The player's progress and settings, kept in the preferences (on disk as soon as a call
-- returns, so a game killed at any moment loses nothing).
local Prefs = engine.Prefs

local save = {}

-- What a first start gives, so the shop can be tried at once.
save.START_COINS = 100

function save.coins()
  return Prefs.GetInt("coins", save.START_COINS)
end

function save.setCoins(coins)
  Prefs.SetInt("coins", coins)
end

-- The highest level the player may start.
function save.unlockedLevel()
  return Prefs.GetInt("unlockedLevel", 1)
end

function save.unlock(level)
  if level > save.unlockedLevel() then
    Prefs.SetInt("unlockedLevel", level)
  end
end

-- The switches "musicOn" and "soundOn"; on unless the player turned them off.
function save.switch(name)
  return Prefs.GetInt(name, 1) == 1
end

function save.setSwitch(name, on)
  Prefs.SetInt(name, on and 1 or 0)
end

function save.owned(item)
  return Prefs.GetInt("owned_" .. item, 0)
end

function save.addOwned(item)
  Prefs.SetInt("owned_" .. item, save.owned(item) + 1)
end

-- The server day (days since 1970) of the last daily reward; -1 before the first.
function save.lastRewardDay()
  return Prefs.GetInt("lastRewardDay", -1)
end

function save.setLastRewardDay(day)
  Prefs.SetInt("lastRewardDay", day)
end

return save
