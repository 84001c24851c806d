-- The top bar: the game's name and the coins, kept up to date by the coin events.
local events = require("game/events")
local wallet = require("game/wallet")

local hud = {}

local function show(coins)
  hud.coins.text = coins .. " coins"
end

-- `object` is the clone of ui_main's hud template.
function hud.start(object)
  hud.object = object
  hud.coins = object.transform:Find("Score").sceneObject:GetComponent("Text")
  show(wallet.coins())
  hud.listener = CEventMgr.Instance:RegisterEvent(events.COINS_CHANGED, function(params)
    show(params[1])
    -- A short pulse on every gain.
    if params[2] > 0 then
      local tweens = CTweenHelper.new()
      hud.coins.transform.localScale = engine.Vector3.new(1.25, 1.25, 1)
      tweens:ScaleXYZ(hud.coins.sceneObject, engine.Vector3.new(1, 1, 1), engine.EaseType.OutQuad,
        0.2, function() end, 0)
    end
  end, nil)
  -- Screens open under the canvas after the bar; keep it on top of them.
  hud.screenListener = CEventMgr.Instance:RegisterEvent(events.SCREEN_OPENED, function()
    hud.object.transform:SetAsLastSibling()
  end, nil)
end

return hud
