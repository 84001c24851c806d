-- The game server: the session login and the server's clock, which decides the daily reward
-- (a device's own clock is the player's to change).
local save = require("game/save")
local wallet = require("game/wallet")

local server = {}

server.DAILY_REWARD = 20
local DAY_MS = 86400000

-- A user id as the login body may carry it: letters, digits, "-" and "_" only, so nothing a
-- platform hands back can change the JSON.
local function safeId(id)
  local clean = tostring(id or ""):gsub("[^%w_%-]", "")
  return clean ~= "" and clean or "guest"
end

-- Pays the daily reward once per server day; returns the coins given (0 when already paid).
function server.rewardDay(ms)
  local day = ms // DAY_MS
  if day <= save.lastRewardDay() then
    return 0
  end
  save.setLastRewardDay(day)
  wallet.add(server.DAILY_REWARD)
  return server.DAILY_REWARD
end

-- `onDaily(coins)` hears of the daily reward once the server's time is known.
function server.start(userId, onDaily)
  local url = CAppConst.GAME_SERVER_URL
  CVeltrixServerSDK.InitSDK({ name = "session" }, function(_, answer)
    local tag, body = answer:match("^([^|]*)|(.*)$")
    if tag == "LoginSuccess" then
      server.token = body:match('"token"%s*:%s*"([^"]*)"')
      print("server: logged in, session " .. tostring(server.token))
    else
      print("server: playing offline (" .. tostring(body) .. ")")
    end
  end)
  CVeltrixServerSDK.Login(url .. "/login", { ["Content-Type"] = "application/json" },
    '{"user": "' .. safeId(userId) .. '"}')
  CUtility.GetServerTime(url .. "/time", "{}", {}, function(body)
    local ms = tonumber(body)
    if not ms then
      print("server: no server time; the daily reward waits")
      return
    end
    server.time = ms
    local coins = server.rewardDay(math.floor(ms))
    print("server: day " .. math.floor(ms) // DAY_MS .. ", daily reward " .. coins)
    if onDaily then
      onDaily(coins)
    end
  end)
  -- When the weekly event ends, as the server's clock counts.
  CUtility.GetServerTime(url .. "/event-end", "{}", {}, function(body)
    server.eventEnd = tonumber(body)
    if server.eventEnd and server.time then
      print("server: the weekly event ends in "
        .. math.ceil((server.eventEnd - server.time) / DAY_MS) .. " days")
    end
  end)
end

return server
