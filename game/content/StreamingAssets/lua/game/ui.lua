-- Helpers for the screens: each is a template of the bundle ui_game, cloned under the canvas.
local ui = {}

ui.BUNDLE = "ui_game"

function ui.canvas()
  return engine.SceneObject.Find("Canvas")
end

-- A clone of the template `name` under `parent` (the canvas by default), named as the
-- template. The typed load's bundle reference is given back at once: the clone lives on
-- without the bundle.
function ui.open(name, parent)
  local resources = CResourceMgr.Instance
  local template = resources:LoadGameObject(ui.BUNDLE, name)
  if not template then
    error("the bundle " .. ui.BUNDLE .. " has no template " .. name, 2)
  end
  local object = engine.Instantiate(template, parent or ui.canvas().transform)
  resources:UnloadAssetBundle(ui.BUNDLE)
  object.name = template.name
  return object
end

-- The object at `path` below `root`; a missing one is a script error naming the path.
function ui.find(root, path)
  local transform = root.transform:Find(path)
  if not transform then
    error(root.name .. " has no child " .. path, 2)
  end
  return transform.sceneObject
end

function ui.setText(root, path, text, kind)
  ui.find(root, path):GetComponent(kind or "Text").text = text
end

function ui.rect(object)
  return object:GetComponent("UIRect")
end

function ui.place(object, x, y)
  ui.rect(object).anchoredPosition = engine.Vector2.new(x, y)
end

-- Calls `f` when the button at `path` is clicked (the button itself when path is nil).
function ui.onClick(root, path, f)
  local object = path and ui.find(root, path) or root
  object:GetComponent("CUIButton"):AddClick(f, false)
end

return ui
