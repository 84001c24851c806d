-- The self-test's main module: a test puts `require("selftest/main")` in place of luaMain.lua.
-- It starts the game as its main module does, then runs the checks, one step a frame.
configMgr = { texts = { [1] = "morna sample" } }

function configMgr:getLanguage(id)
  return self.texts[id] or ""
end

luaMain = {}

function luaMain:init()
  local resources = CResourceMgr.Instance
  local hud = engine.Instantiate(resources:LoadGameObject("ui_main", "hud"),
    engine.SceneObject.Find("Canvas").transform)
  resources:UnloadAssetBundle("ui_main")
  self.app = require("game/app")
  self.app.start(hud)
  self.runner = require("selftest/checks")
end

function luaMain:onUpdate()
  self.runner.update()
end

function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end

function luaMain:onBackButtonClick()
  self.app.back()
end

function luaMain:onApplicationFocus(focus)
  self.app.focus(focus)
end
