-- The platform SDKs as the game uses them: analytics events, the platform login, the install
-- id and the rewarded advert. On a desktop the answers come from the SDK simulation file.
local sdk = {}

local pendingReward = nil

local adListener = {}

-- The advert SDK's messages: "onUserRewarded" pays the pending reward once.
function adListener:listenCallBack(message)
  if message == "onUserRewarded" and pendingReward then
    local reward = pendingReward
    pendingReward = nil
    reward()
  end
end

function sdk.start()
  CVeltrixAnalyticsSDK.InitSDK()
  CUMengSDK.InitSDK()
  CFirebaseSDK.InitSDK()
  CAppsFlyerSDK.InitSDK()
  CMaxAdSDK.InitSDK({ this = adListener })
  CNativeBridgeSDK.InitSDK()
  CVeltrixLoginSDK.InitSDK({}, function(_, message)
    sdk.loginAnswer = message
    print("platform login answered")
  end)
  sdk.signedIn = CVeltrixLoginSDK.IsLogged("guest")
  if not sdk.signedIn then
    CVeltrixLoginSDK.Login("guest")
  end
  sdk.userId = CVeltrixLoginSDK.GetSDKUserId("guest") or "guest"
  sdk.installId = CAppsFlyerSDK.GetAppsflyerId()
  print("platform: signed in " .. tostring(sdk.signedIn) .. ", install id "
    .. tostring(sdk.installId))
  CUMengSDK.CustomEvent("game_start")
end

function sdk.showRewardedAd(onReward)
  pendingReward = onReward
  CMaxAdSDK.ShowAd("reward_coins")
end

function sdk.adPending()
  return pendingReward ~= nil
end

return sdk
