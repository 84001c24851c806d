-- A level: tiles appear on a grid, the player taps them before they vanish. Tiles come from a
-- pool (CSceneObjectPoolMgr), so a level of a hundred taps makes a dozen objects; spawning and
-- vanishing run on CDelayCallBack timers, and taps burst UI particles.
local events = require("game/events")
local levels = require("game/levels")
local sound = require("game/sound")
local ui = require("game/ui")
local wallet = require("game/wallet")

local board = {}

board.POOL = "tiles"
local COLUMNS, ROWS, CELL = 4, 5, 230

-- The pool's original: one inactive clone of the tile template, kept for the whole run (the
-- pool copies it, so it must outlive every board).
local function ensurePool()
  local pools = CSceneObjectPoolMgr.Instance
  if not pools:CheckIsExistPool(board.POOL) then
    local prototype = ui.open("piece", nil)
    prototype.transform:SetParent(nil, false)
    prototype:SetActive(false)
    engine.KeepAcrossScenes(prototype)
    pools:CreateSceneObjectPool(prototype, board.POOL, 16, 6)
  end
  return pools
end

local function cellPosition(cell)
  local column = (cell - 1) % COLUMNS
  local row = (cell - 1) // COLUMNS
  return (column - (COLUMNS - 1) / 2) * CELL, ((ROWS - 1) / 2 - row) * CELL
end

local function progressText(state)
  ui.setText(state.root, "txt_progress", state.taps .. " of " .. state.settings.target .. " tiles")
end

local function recycle(state, tile)
  local live = state.live[tile.instanceId]
  if not live then
    return
  end
  state.live[tile.instanceId] = nil
  state.freeCells[#state.freeCells + 1] = live.cell
  tile.name = "piece"
  CSceneObjectPoolMgr.Instance:Recycle(board.POOL, tile)
end

local function tap(state, tile)
  local live = state.live[tile.instanceId]
  if not live or live.tapped or state.finished then
    return
  end
  live.tapped = true
  tile.name = "piece_tapped"
  state.taps = state.taps + 1
  wallet.add(1)
  local x, y = cellPosition(live.cell)
  sound.pop(x)
  ui.place(state.sparks, x, y - 40)
  state.particles.particleSystem:Emit(24)
  engine.Tweens.Scale(tile.transform, engine.Vector3.new(0, 0, 1), 0.18):OnComplete(function()
    recycle(state, tile)
  end)
  progressText(state)
  if state.taps >= state.settings.target then
    board.finish(state)
  end
end

local function spawn(state)
  if state.finished or #state.freeCells == 0 then
    return
  end
  local tile = CSceneObjectPoolMgr.Instance:Allocate(board.POOL)
  if not tile then
    return
  end
  local pick = math.random(#state.freeCells)
  local cell = table.remove(state.freeCells, pick)
  state.serial = state.serial + 1
  local serial = state.serial
  state.live[tile.instanceId] = { cell = cell, serial = serial, object = tile }
  tile.transform:SetParent(state.area.transform, false)
  tile.name = "piece"
  tile:SetActive(true)
  local x, y = cellPosition(cell)
  ui.place(tile, x, y)
  tile:GetComponent("Image").color = state.color
  tile.transform.localScale = engine.Vector3.new(0.2, 0.2, 1)
  state.tweens:ScaleXYZ(tile, engine.Vector3.new(1, 1, 1), engine.EaseType.OutBack, 0.2,
    function() end, 0)
  if not state.bound[tile.instanceId] then
    state.bound[tile.instanceId] = true
    ui.onClick(tile, nil, function()
      if board.current then
        tap(board.current, tile)
      end
    end)
  end
  -- Untapped, the tile vanishes after its lifetime (a later spawn of the same object replaces
  -- the timer, and the serial tells a stale call from a live one).
  CDelayCallBack.AddDelayCallBack(tile, state.settings.lifetime, "vanish", function(s)
    local live = board.current and board.current.live[tile.instanceId]
    if live and live.serial == s.serial and not live.tapped then
      recycle(board.current, tile)
    end
  end, { serial = serial })
end

local function scheduleSpawn(state)
  CDelayCallBack.AddDelayCallBack(state.area, state.settings.spawnEvery, "spawn", function()
    if board.current == state and not state.finished then
      local liveCount = 0
      for _ in pairs(state.live) do
        liveCount = liveCount + 1
      end
      if liveCount < state.settings.maxTiles then
        spawn(state)
      end
      scheduleSpawn(state)
    end
  end, {})
end

-- Starts `level`; `onExit(cleared)` is called once the board has closed.
function board.start(level, onExit)
  ensurePool()
  local root = ui.open("board")
  local settings = levels.get(level)
  local state = {
    root = root,
    level = level,
    settings = settings,
    taps = 0,
    serial = 0,
    live = {},
    bound = board.boundTiles or {},
    freeCells = {},
    onExit = onExit,
    area = ui.find(root, "pieces"),
    sparks = ui.find(root, "sparks"),
    tweens = CTweenHelper.new(),
    color = engine.Color.new(1, 1, 1, 1),
  }
  board.boundTiles = state.bound
  local r, g, b = settings.color:match("#(%x%x)(%x%x)(%x%x)")
  state.color =
    engine.Color.new(tonumber(r, 16) / 255, tonumber(g, 16) / 255, tonumber(b, 16) / 255, 1)
  state.particles = state.sparks:GetComponent("CUIParticleSystem")
  for cell = 1, COLUMNS * ROWS do
    state.freeCells[cell] = cell
  end
  board.current = state
  ui.setText(root, "txt_level", "Level " .. level)
  progressText(state)
  ui.onClick(root, "btn_back", function()
    sound.click()
    board.close(false)
  end)
  CUMengSDK.CustomEvent("level_start")
  CFirebaseSDK.CustomEvent("level_start")
  CEventMgr.Instance:BroadcastEvent(events.SCREEN_OPENED, false, { "board" })
  print("level " .. level .. " started: tap " .. settings.target .. " tiles")
  scheduleSpawn(state)
  return state
end

-- The level-complete scene: a worker walks through a door, which opens while the worker is in
-- its trigger and closes behind it; the scene removes itself once the door has shut.
board.DOOR_WALK = 1.2

function board.walkThroughDoor()
  local scene = ui.open("door", nil)
  scene.transform:SetParent(nil, false)
  local worker = ui.find(scene, "worker")
  engine.Tweens.Move(worker.transform, engine.Vector3.new(4, 0, 0), board.DOOR_WALK)
    :OnComplete(function()
      CDelayCallBack.AddDelayCallBack(scene, 1, "gone", function()
        engine.Destroy(scene)
      end, {})
    end)
  return scene
end

function board.finish(state)
  state.finished = true
  print("level " .. state.level .. " cleared")
  local banner = ui.find(state.root, "txt_banner")
  banner:GetComponent("CUIText").text = "Level " .. state.level .. " cleared!"
  banner.transform.localScale = engine.Vector3.new(0.3, 0.3, 1)
  engine.Tweens.Scale(banner.transform, engine.Vector3.new(1, 1, 1), 0.4)
    :SetEase(engine.EaseType.OutBack)
  state.particles.particleSystem:Emit(60)
  board.walkThroughDoor()
  CUMengSDK.CustomEvent("level_clear")
  CEventMgr.Instance:BroadcastEvent(events.LEVEL_CLEARED, false, { state.level })
  CDelayCallBack.AddDelayCallBack(banner, 1.5, "leave", function()
    if board.current == state then
      board.close(true)
    end
  end, {})
end

-- Gives every tile back to the pool and removes the board.
function board.close(cleared)
  local state = board.current
  if not state then
    return
  end
  board.current = nil
  state.finished = true
  state.tweens:KillAll()
  local tiles = {}
  for _, live in pairs(state.live) do
    tiles[#tiles + 1] = live.object
  end
  for _, tile in ipairs(tiles) do
    tile.transform.localScale = engine.Vector3.new(1, 1, 1)
    recycle(state, tile)
  end
  engine.Destroy(state.root)
  if state.onExit then
    state.onExit(cleared, state.level)
  end
end

return board
