-- The game's main module. The host requires it once the resources are ready, takes the global
-- luaMain and calls its functions: init once, the update functions every frame.

-- The configuration object the host asks for texts by number.
configMgr = {
  texts = { [1] = "@NAME@" },
}

function configMgr:getLanguage(languageID)
  return self.texts[languageID] or ""
end

luaMain = {
  frames = 0,
}

function luaMain:init()
  print("luaMain.init: @NAME@ is running")
  -- bundles/ holds the sources of the resource bundles; `morna pack` builds them into
  -- StreamingAssets, from where the first start copies them to the bundle root.
  local greeting = CResourceMgr.Instance:LoadObject("hello", "greeting")
  if greeting then
    print("hello says: " .. greeting.text)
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
