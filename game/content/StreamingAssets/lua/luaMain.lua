-- The sample game's main module. The host requires it once the resources are ready, takes the
-- global luaMain and calls its functions every frame. The game itself is in game/*.lua.
configMgr = {
  texts = { [1] = "morna sample" },
}

function configMgr:getLanguage(languageID)
  return self.texts[languageID] or ""
end

luaMain = {
  frames = 0,
}

function luaMain:init()
  print("luaMain.init: the sample game is running on " .. CAppConst.APP_NAME)
  local notes = require("release_notes")
  print("resources " .. notes.version .. ": " .. notes.text)
  local resources = CResourceMgr.Instance
  -- Loading ui_main loads the bundle it depends on (common) first.
  local greeting = resources:LoadObject("ui_main", "greeting")
  if greeting then
    print("ui_main says: " .. greeting.text)
  end
  local title = engine.Bundle.FindLoaded("common")
  if title then
    print("common was loaded with it: " .. title:LoadAsset("title").text)
  end
  local hud = resources:LoadGameObject("ui_main", "hud")
  if hud then
    self.hud = engine.Instantiate(hud, engine.SceneObject.Find("Canvas").transform)
    print("the hud has " .. self.hud.transform.childCount .. " children")
  end
  -- Two typed loads took two references; the clone lives on without the bundle.
  resources:UnloadAssetBundle("ui_main")
  resources:UnloadAssetBundle("ui_main")
  self.app = require("game/app")
  self.app.start(self.hud)
end

function luaMain:onUpdate()
  self.frames = self.frames + 1
  if self.frames == 10 and not engine.Bundle.FindLoaded("ui_main") then
    print("ui_main was unloaded; the hud is still " .. self.hud.name)
  end
end

function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end

function luaMain:onBackButtonClick()
  if self.app then
    self.app.back()
  end
end

function luaMain:onApplicationFocus(focus)
  if self.app then
    self.app.focus(focus)
  end
end
