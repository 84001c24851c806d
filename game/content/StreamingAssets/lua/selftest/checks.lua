-- The self-test's checks: every service the game uses, once, through the game's own modules
-- and the public script API. They run in this order; the input script of the test presses
-- the shop button while "buttons" waits for it.
local board = require("game/board")
local events = require("game/events")
local menu = require("game/menu")
local notify = require("game/notify")
local save = require("game/save")
local sdk = require("game/sdk")
local server = require("game/server")
local shop = require("game/shop")
local sound = require("game/sound")
local ui = require("game/ui")
local wallet = require("game/wallet")

local runner = require("selftest/runner")
local expect = runner.expect

local add = runner.add

-- Both bundles are let go as soon as what was loaded from them has been copied or read; the
-- clone lives on without its bundle.
add("resources", function()
  local tile = ui.open("piece")
  expect(tile.name == "piece", "the clone is named " .. tile.name)
  expect(tile.transform:Find("txt_value"), "the clone has lost its children")
  local items = shop.loadPrices()
  expect(#items >= 3, "the price list has " .. #items .. " items")
  expect(items[1].id == "hammer" and items[1].price > 0, "the first item is " .. items[1].id)
  return function()
    if engine.Bundle.FindLoaded(ui.BUNDLE) or engine.Bundle.FindLoaded(shop.BUNDLE) then
      return false
    end
    expect(not engine.IsNull(tile) and tile.transform.childCount == 1, "the clone went too")
    engine.Destroy(tile)
    return true
  end
end)

add("pools", function()
  local pools = CSceneObjectPoolMgr.Instance
  local pool = pools:CreateSceneObjectPool(engine.SceneObject.new("Probe"), "selftest", 4, 2)
  local first, second = pools:Allocate("selftest"), pools:Allocate("selftest")
  expect(first and second and first ~= second, "two allocations gave one object")
  expect(not first.activeSelf, "a cached copy came back active")
  expect(pool.count == 0, "cached while both are out: " .. pool.count)
  pools:Recycle("selftest", first)
  pools:Recycle("selftest", second)
  expect(pool.count == 2, "cached again: " .. pool.count)
  pools:ClearSceneObjectPool("selftest")
  expect(not pools:CheckIsExistPool("selftest"), "the cleared pool still exists")
end)

add("events", function()
  local heard = {}
  local id = CEventMgr.Instance:RegisterEvent(events.COINS_CHANGED, function(params)
    heard[#heard + 1] = params[1]
  end, nil)
  local coins = wallet.add(7)
  CEventMgr.Instance:RemoveByUniqueId(id)
  wallet.add(-7)
  expect(#heard == 1 and heard[1] == coins, "heard " .. #heard .. " broadcasts")
end)

add("prefs", function()
  local before = save.coins()
  wallet.add(5)
  expect(engine.Prefs.GetInt("coins", -1) == before + 5, "the coins were not saved")
  expect(not wallet.spend(before + 1000), "spent more coins than there are")
  expect(save.coins() == before + 5, "a refused purchase took coins")
  local level = save.unlockedLevel()
  save.unlock(level - 1)
  expect(save.unlockedLevel() == level, "unlocking a lower level went back")
end)

add("audio", function()
  local audio = CAudioMgr.Instance
  local music = audio.musicSwitch
  sound.toggleMusic()
  expect(audio.musicSwitch ~= music and save.switch("musicOn") == audio.musicSwitch,
    "the music switch was not turned and saved")
  sound.toggleMusic()
  expect(audio.musicSwitch == music, "the music switch did not turn back")
  sound.click()
  sound.pop(-200)
end)

add("notifications", function()
  expect(notify.launchedBy == "", "opened by [" .. tostring(notify.launchedBy) .. "]")
  CLocalNotificationSDK.Instance:AddNotification("selftest", "1", "Tap Tiles", "a test", os.time() + 60)
  CLocalNotificationSDK.Instance:DeleteNotification("selftest", "1")
end)

add("sdk", function()
  expect(sdk.installId == "sim-install-0042", "install id " .. tostring(sdk.installId))
  local rewarded = false
  sdk.showRewardedAd(function()
    rewarded = true
  end)
  return function()
    return rewarded and sdk.loginAnswer ~= nil and sdk.loginAnswer:find("sim-token", 1, true)
  end
end)

add("server", function()
  return function()
    return server.token == "local-demo"
  end
end)

add("servertime", function()
  return function()
    if server.time then
      expect(server.time == 1767225600000, "server time " .. server.time)
      return true
    end
  end
end)

add("delay", function()
  local object = engine.SceneObject.new("DelayProbe")
  local started, called = engine.Time.time, nil
  CDelayCallBack.AddDelayCallBack(object, 0.3, "probe", function(state, name)
    called = { state.tag, name, engine.Time.time - started }
  end, { tag = "t" })
  return function()
    if called then
      expect(called[1] == "t" and called[2] == "probe", "the call got the wrong table or name")
      expect(called[3] >= 0.29, "called after " .. called[3] .. " s")
      engine.Destroy(object)
      return true
    end
  end
end)

add("tweens", function()
  local coin = engine.SceneObject.new("Coin")
  local spinner = engine.SceneObject.new("Spinner")
  local moved, helped = false, false
  engine.Tweens.Move(coin.transform, engine.Vector3.new(0, 50, 0), 0.2):OnComplete(function()
    moved = true
  end)
  CTweenHelper.new():ScaleXYZ(spinner, engine.Vector3.new(2, 2, 2), engine.EaseType.OutQuad, 0.2,
    function()
      helped = true
    end, 0)
  return function()
    if moved and helped then
      expect(math.abs(coin.transform.position.y - 50) < 0.01, "the coin stopped short")
      expect(math.abs(spinner.transform.localScale.x - 2) < 0.01, "the spinner did not grow")
      engine.Destroy(coin)
      engine.Destroy(spinner)
      return true
    end
  end
end)

local function showing(list, index)
  local item = list.activeList[index]
  return item and item.go.name == "level_" .. (index + 1)
end

add("list", function()
  expect(menu.root and not engine.IsNull(menu.root), "the menu is not open")
  expect(showing(menu.list, 0), "the first row does not show level 1")
  menu.list:RollToIndex(249, 0.2)
  return function()
    return showing(menu.list, 249)
  end
end)

add("buttons", function()
  return function()
    if shop.isOpen() then
      local coins = wallet.coins()
      expect(shop.buy(shop.items[1]), "could not buy with " .. coins .. " coins")
      expect(wallet.coins() == coins - shop.items[1].price, "the price was not taken")
      shop.close()
      return true
    end
  end
end, 12)

add("level", function()
  menu.handlers.play(1)
  expect(board.current and board.current.level == 1, "the level did not start")
  return function()
    local state = board.current
    local _, live = next(state.live)
    if not live then
      return false
    end
    local coins = wallet.coins()
    live.object:GetComponent("CUIButton"):OnSubmit()
    expect(state.taps == 1, "the tap was not counted")
    expect(wallet.coins() == coins + 1, "the tap paid no coin")
    board.close(false)
    expect(menu.root and not engine.IsNull(menu.root), "leaving did not reopen the menu")
    return true
  end
end)

add("particles", function()
  local state = board.start(2, nil)
  local particles = state.particles.particleSystem
  particles:Emit(12)
  expect(particles.particleCount >= 12, "emitted " .. particles.particleCount)
  board.close(false)
end)

-- The door must open while the worker is inside, and be shut, with its panel back where it
-- started, once the worker has walked out.
add("door", function()
  local scene = board.walkThroughDoor()
  local door = ui.find(scene, "door"):GetComponent("CDoorController")
  local panel = ui.find(scene, "door/panel").transform
  local opened = false
  return function()
    expect(not engine.IsNull(scene), "the door scene went before the door shut")
    if door.isOpen then
      opened = opened or door.enterNum == 1
      return false
    end
    if not opened or math.abs(panel.localPosition.y) > 0.001 then
      return false
    end
    expect(door.enterNum == 0, "the door still counts " .. door.enterNum .. " units inside")
    engine.Destroy(scene)
    return true
  end
end)

add("diagnostics", function()
  expect(engine.SceneObject.Find("FPSCounter"):GetComponent("FPSCounter"), "no FPS counter")
  expect(engine.SceneObject.Find("DebugConsole"):GetComponent("CVeltrixDebugConsole"),
    "no console")
end)

return runner
