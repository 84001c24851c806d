-- The main screen: the level list (a virtualised CUIList of every level of the pack), the shop
-- button and the music and sound switches.
local events = require("game/events")
local levels = require("game/levels")
local save = require("game/save")
local sound = require("game/sound")
local ui = require("game/ui")

local menu = {}

local UNLOCKED = engine.Color.new(0.23, 0.29, 0.42, 1)
local LOCKED = engine.Color.new(0.16, 0.18, 0.24, 1)

-- The list reuses a handful of clones; each knows the level it shows now.
local rowLevel = {}
local boundRows = {}

local listener = {}

function listener:onItemShow(item)
  local row = item.go
  local level = item.index + 1
  rowLevel[row.instanceId] = level
  row.name = "level_" .. level
  local open = level <= save.unlockedLevel()
  ui.setText(row, "txt_name", "Level " .. level .. "   " .. levels.describe(level), "CUIText")
  ui.setText(row, "txt_state", open and "play" or "locked", "CUIText")
  row:GetComponent("Image").color = open and UNLOCKED or LOCKED
  if not boundRows[row.instanceId] then
    boundRows[row.instanceId] = true
    ui.onClick(row, nil, function()
      menu.onLevelPicked(row, rowLevel[row.instanceId])
    end)
  end
end

function listener:onItemHide(item) end

function listener:onItemRefresh(item)
  self:onItemShow(item)
end

local function showSwitches()
  local audio = CAudioMgr.Instance
  ui.setText(menu.root, "btn_sound/txt_label", audio.soundSwitch and "Sound" or "(sound)")
  ui.setText(menu.root, "btn_music/txt_label", audio.musicSwitch and "Music" or "(music)")
end

-- `handlers.play(level)` starts a level, `handlers.shop()` opens the shop.
function menu.open(handlers)
  menu.handlers = handlers
  menu.root = ui.open("menu")
  rowLevel, boundRows = {}, {}
  menu.list = ui.find(menu.root, "list"):GetComponent("CUIList")
  menu.list:Init(levels.COUNT, { this = listener })
  -- The heading takes the list back to the player's level.
  ui.onClick(menu.root, "txt_heading", function()
    menu.list:RollToIndex(save.unlockedLevel() - 1, 0.3)
  end)
  ui.onClick(menu.root, "btn_shop", function()
    sound.click()
    handlers.shop()
  end)
  ui.onClick(menu.root, "btn_sound", function()
    sound.toggleSound()
    sound.click()
    showSwitches()
  end)
  ui.onClick(menu.root, "btn_music", function()
    sound.click()
    sound.toggleMusic()
    showSwitches()
  end)
  showSwitches()
  menu.tweens = CTweenHelper.new()
  CEventMgr.Instance:BroadcastEvent(events.SCREEN_OPENED, false, { "menu" })
  return menu.root
end

function menu.setMessage(text)
  if menu.root and not engine.IsNull(menu.root) then
    ui.setText(menu.root, "txt_daily", text)
  end
end

function menu.onLevelPicked(row, level)
  if level > save.unlockedLevel() then
    -- A locked level shakes instead of starting.
    local x = ui.rect(row).anchoredPosition.x
    ui.place(row, x + 30, ui.rect(row).anchoredPosition.y)
    menu.tweens:LocalMove(row, engine.Vector3.new(0, row.transform.localPosition.y, 0),
      engine.EaseType.OutElastic, 0.4, function() end, 0, false)
    menu.setMessage("Level " .. level .. " is locked: clear level " .. save.unlockedLevel())
    return
  end
  sound.click()
  menu.handlers.play(level)
end

function menu.close()
  if menu.root and not engine.IsNull(menu.root) then
    engine.Destroy(menu.root)
  end
  menu.root = nil
end

return menu
