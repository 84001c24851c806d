-- The shop: its price list is the text asset "prices" of the bundle shop (one "item,price,label"
-- line per item), read once per opening and let go. Coins buy items; a rewarded advert gives
-- coins.
local events = require("game/events")
local save = require("game/save")
local sdk = require("game/sdk")
local sound = require("game/sound")
local ui = require("game/ui")
local wallet = require("game/wallet")

local shop = {}

shop.BUNDLE = "shop"
shop.AD_REWARD = 50

-- The items of a price list text; lines that are not "item,price,label" are left out.
function shop.parsePrices(text)
  local items = {}
  for line in (text .. "\n"):gmatch("([^\n]*)\n") do
    local id, price, label = line:match("^%s*([%w_]+)%s*,%s*(%d+)%s*,%s*(.-)%s*$")
    if id and not line:match("^%s*#") then
      items[#items + 1] = { id = id, price = tonumber(price), label = label }
    end
  end
  return items
end

function shop.loadPrices()
  local resources = CResourceMgr.Instance
  local asset = resources:LoadObject(shop.BUNDLE, "prices")
  local items = asset and shop.parsePrices(asset.text) or {}
  resources:UnloadAssetBundle(shop.BUNDLE)
  return items
end

local function status(text)
  if shop.root and not engine.IsNull(shop.root) then
    ui.setText(shop.root, "panel/txt_status", text)
  end
end

function shop.buy(item)
  if wallet.spend(item.price) then
    save.addOwned(item.id)
    sound.click()
    CAppsFlyerSDK.Purchase(item.id)
    status("Bought: " .. item.label .. " (" .. save.owned(item.id) .. " owned)")
    print("shop: bought " .. item.id .. " for " .. item.price .. " coins")
    return true
  end
  status("Not enough coins for " .. item.label)
  return false
end

local function watchAd()
  status("Loading the advert...")
  local asked = shop.root
  sdk.showRewardedAd(function()
    wallet.add(shop.AD_REWARD)
    print("shop: the advert gave " .. shop.AD_REWARD .. " coins")
    if shop.root == asked then
      status("Thanks for watching: +" .. shop.AD_REWARD .. " coins")
    end
  end)
  -- No answer within three seconds: no advert to show now.
  CDelayCallBack.AddDelayCallBack(ui.find(shop.root, "panel/btn_ad"), 3, "noAd", function()
    if sdk.adPending() then
      status("No advert right now; try again later")
    end
  end, {})
end

function shop.open(onClose)
  shop.root = ui.open("shop")
  shop.onClose = onClose
  local rows = ui.find(shop.root, "panel/rows")
  shop.items = shop.loadPrices()
  for i, item in ipairs(shop.items) do
    local row = ui.open("shop_row", rows.transform)
    row.name = "row_" .. i
    ui.place(row, 0, 260 - (i - 1) * 175)
    ui.setText(row, "txt_item", item.label)
    ui.setText(row, "btn_buy/txt_price", item.price .. " c")
    ui.onClick(row, "btn_buy", function()
      shop.buy(item)
    end)
  end
  ui.onClick(shop.root, "panel/btn_ad", watchAd)
  ui.onClick(shop.root, "panel/btn_close", function()
    sound.click()
    shop.close()
  end)
  local panel = ui.find(shop.root, "panel")
  panel.transform.localScale = engine.Vector3.new(0.8, 0.8, 1)
  engine.Tweens.Scale(panel.transform, engine.Vector3.new(1, 1, 1), 0.25)
    :SetEase(engine.EaseType.OutBack)
  status(#shop.items .. " items today")
  CVeltrixAnalyticsSDK.CustomEvent("shop_open")
  CEventMgr.Instance:BroadcastEvent(events.SCREEN_OPENED, false, { "shop" })
  return shop.root
end

function shop.isOpen()
  return shop.root ~= nil and not engine.IsNull(shop.root)
end

function shop.close()
  if shop.isOpen() then
    engine.Destroy(shop.root)
  end
  shop.root = nil
  if shop.onClose then
    shop.onClose()
  end
end

return shop
