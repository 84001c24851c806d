-- The game: starts the services, then moves between the menu, a level and the shop.
local board = require("game/board")
local events = require("game/events")
local hud = require("game/hud")
local menu = require("game/menu")
local notify = require("game/notify")
local save = require("game/save")
local sdk = require("game/sdk")
local server = require("game/server")
local shop = require("game/shop")
local sound = require("game/sound")

local app = {}

local function openMenu(scrollTo)
  menu.open({ play = app.play, shop = app.openShop })
  if scrollTo and scrollTo > 1 then
    menu.list:RollToIndex(scrollTo - 1, 0.3)
  end
  if app.dailyText then
    menu.setMessage(app.dailyText)
  end
end

function app.play(level)
  menu.close()
  board.start(level, function(_, played)
    openMenu(played)
  end)
end

function app.openShop()
  if not shop.isOpen() then
    shop.open(nil)
  end
end

-- `hudObject` is the top bar the main module made from ui_main's hud.
function app.start(hudObject)
  sdk.start()
  sound.start()
  notify.start()
  hud.start(hudObject)
  CEventMgr.Instance:RegisterEvent(events.LEVEL_CLEARED, function(params)
    save.unlock(params[1] + 1)
  end, nil)
  server.start(sdk.userId, function(coins)
    app.dailyText = coins > 0 and ("Daily reward: +" .. coins .. " coins")
      or "Come back tomorrow for more coins"
    menu.setMessage(app.dailyText)
  end)
  openMenu(save.unlockedLevel())
  print("Tap Tiles: " .. save.coins() .. " coins, level " .. save.unlockedLevel() .. " unlocked")
end

-- The back key closes the shop, leaves a level, and on the menu does nothing.
function app.back()
  if shop.isOpen() then
    shop.close()
  elseif board.current then
    board.close(false)
  else
    print("back on the menu: the game stays open")
  end
end

function app.focus(focus)
  local audio = CAudioMgr.Instance
  if focus then
    audio:ResumeMusic()
  else
    audio:PauseMusic()
  end
end

return app
