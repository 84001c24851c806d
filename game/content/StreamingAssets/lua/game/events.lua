-- The keys of the events the game's modules broadcast to each other through CEventMgr, so a
-- module never needs to know who listens.
return {
  COINS_CHANGED = 1001, -- { coins, change }
  LEVEL_CLEARED = 1002, -- { level }
  SCREEN_OPENED = 1003, -- { name }
  SETTINGS_CHANGED = 1004, -- { musicOn, soundOn }
}
