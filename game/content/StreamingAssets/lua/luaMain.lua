-- The sample game's main module. The host requires it, takes the global luaMain and calls
-- its functions every frame.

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
end

function luaMain:onUpdate()
  self.frames = self.frames + 1
end

function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
function luaMain:onBackButtonClick() end
function luaMain:onApplicationFocus(focus) end
