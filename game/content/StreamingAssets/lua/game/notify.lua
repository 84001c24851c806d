-- The daily reminder: one pending local notification, scheduled a day ahead at every start.
local notify = {}

function notify.start()
  local notifications = CLocalNotificationSDK.Instance
  notify.launchedBy = notifications:GetLaunchType()
  if notify.launchedBy ~= "" then
    print("opened from the notification " .. notify.launchedBy)
  end
  notifications:AddNotification("daily", "1", "Tap Tiles", "Your daily coins are waiting",
    os.time() + 24 * 3600)
end

return notify
