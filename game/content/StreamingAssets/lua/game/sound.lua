-- Music and sounds: the theme loops from the bundle music_theme, taps pop from sound_pop and
-- buttons click from sound_click. The switches are the player's, kept in the preferences.
local events = require("game/events")
local save = require("game/save")

local sound = {}

-- Sets one switch of the audio manager (`kind` "music" or "sound") and saves it.
local function setSwitch(audio, kind, on)
  if kind == "music" then
    audio.musicSwitch = on
  else
    audio.soundSwitch = on
  end
  save.setSwitch(kind .. "On", on)
  CEventMgr.Instance:BroadcastEvent(events.SETTINGS_CHANGED, false,
    { audio.musicSwitch, audio.soundSwitch })
end

function sound.start()
  local audio = CAudioMgr.Instance
  setSwitch(audio, "music", save.switch("musicOn"))
  setSwitch(audio, "sound", save.switch("soundOn"))
  audio:PlayMusic("theme", true)
end

function sound.click()
  CAudioMgr.Instance:PlaySound("click", false, false)
end

-- A pop placed left or right of the listener, as the tile was on the board.
function sound.pop(x)
  CAudioMgr.Instance:PlaySound3D("pop", engine.Vector3.new(x / 100, 0, 0), 1, 20, false, false)
end

function sound.toggleMusic()
  local audio = CAudioMgr.Instance
  setSwitch(audio, "music", not audio.musicSwitch)
  if audio.musicSwitch then
    audio:PlayMusic("theme", true)
  end
end

function sound.toggleSound()
  local audio = CAudioMgr.Instance
  setSwitch(audio, "sound", not audio.soundSwitch)
end

return sound
