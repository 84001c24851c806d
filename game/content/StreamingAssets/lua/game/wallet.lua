-- The player's coins: every change is saved and broadcast, so the HUD and the shop follow it.
local events = require("game/events")
local save = require("game/save")

local wallet = {}

function wallet.coins()
  return save.coins()
end

function wallet.add(amount)
  local coins = math.max(0, save.coins() + amount)
  save.setCoins(coins)
  CEventMgr.Instance:BroadcastEvent(events.COINS_CHANGED, false, { coins, amount })
  return coins
end

-- Takes `price` coins if the player has them; false (and nothing taken) otherwise.
function wallet.spend(price)
  if save.coins() < price then
    return false
  end
  wallet.add(-price)
  return true
end

return wallet
