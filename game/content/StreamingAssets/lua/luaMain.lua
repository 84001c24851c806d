-- The sample game's main module. The host requires it once the resources are ready, takes the
-- global luaMain and calls its functions every frame.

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
  local resources = CResourceMgr.Instance
  local greeting = resources:LoadObject("ui_main", "greeting")
  if greeting then
    print("ui_main says: " .. greeting.text)
  end
  local hud = resources:LoadGameObject("ui_main", "hud")
  if hud then
    self.hud = engine.Instantiate(hud)
    print("the hud has " .. self.hud.transform.childCount .. " children")
  end
end

function luaMain:onUpdate()
  self.frames = self.frames + 1
end

function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
function luaMain:onBackButtonClick() end
function luaMain:onApplicationFocus(focus) end
