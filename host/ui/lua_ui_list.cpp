#include "host/ui/lua_ui_list.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/ui/text.h"
#include "host/ui/scroll_view_nevigation.h"
#include "host/ui/ui_list.h"
#include "host/ui/ui_text.h"

namespace host {
namespace {

// The clones in view as scripts read them: a table from key to CUIList.Item.
struct ActiveListTable {
  std::vector<CUIList::ActiveEntry> entries;
};

}  // namespace
}  // namespace host

template <>
struct engine::LuaTraits<host::ActiveListTable> {
  static void Push(lua_State* L, const host::ActiveListTable& t) {
    lua_createtable(L, 0, static_cast<int>(t.entries.size()));
    for (const auto& entry : t.entries) {
      LuaTraits<host::CUIListItemPtr>::Push(L, entry.item);
      lua_rawseti(L, -2, entry.key);
    }
  }
  static std::string Name() { return "table<integer, CUIList.Item>"; }
};

namespace host {
namespace {

// A Lua table standing in for IUIListListening: each call is t:name(item). A missing function
// raises "no such function NAME", which the list reports as an exception line.
class LuaListListening final : public IUIListListening {
 public:
  explicit LuaListListening(engine::LuaTable table) : m_Table(std::move(table)) {}
  void onItemShow(const CUIListItemPtr& item) override { m_Table.CallMethod("onItemShow", item); }
  void onItemHide(const CUIListItemPtr& item) override { m_Table.CallMethod("onItemHide", item); }
  void onItemRefresh(const CUIListItemPtr& item) override {
    m_Table.CallMethod("onItemRefresh", item);
  }

 private:
  engine::LuaTable m_Table;
};

void InitList(CUIList& list, float num, engine::LuaTable lt) {
  std::shared_ptr<IUIListListening> listener;
  if (!lt.isNil()) {
    if (auto table = lt.Get<engine::LuaTable>("this"); !table.isNil()) {
      listener = std::make_shared<LuaListListening>(std::move(table));
    }
  }
  if (const engine::Status done = list.Init(num, std::move(listener)); !done) {
    throw std::runtime_error(done.error());
  }
}

void BindValueChanged(CUIList& list, engine::LuaFunction luaFun, engine::LuaTable lt) {
  if (luaFun.isNil() || lt.isNil()) {
    list.BindValueChangedCallback(nullptr);
    return;
  }
  list.BindValueChangedCallback(
      [fn = std::move(luaFun), table = std::move(lt)] { fn.Call<void>(table); });
}

ActiveListTable ActiveListOf(const CUIList& list) {
  const auto entries = list.activeList();
  return {{entries.begin(), entries.end()}};
}

void SetRectSize(CUIList&, engine::UIRect* trans, engine::Vector2 newSize) {
  if (trans == nullptr) {
    throw std::invalid_argument("SetRectTransformSize: trans is nil");
  }
  CUIList::SetRectTransformSize(*trans, newSize);
}

void Nevigate(ScrollViewNevigation& nav, const engine::UIRect* item) {
  if (item == nullptr) {
    throw std::invalid_argument("Nevigate: item is nil");
  }
  nav.Nevigate(*item);
}

}  // namespace

void BindUiList(engine::LuaEnv& env) {
  auto list = engine::ObjectClass<CUIList, engine::Component>(env, "", "CUIList");
  engine::BindEnumNames<CUIList::EDirection>(list, "EDirection");
  engine::BindEnumNames<CUIList::EAdsorbDirection>(list, "EAdsorbDirection")
      .Property<&CUIList::direction, &CUIList::setDirection>("direction")
      .Property<&CUIList::spacing, &CUIList::setSpacing>("spacing")
      .Property<&CUIList::isLoop, &CUIList::setIsLoop>("isLoop")
      .Property<&CUIList::isAdsorb, &CUIList::setIsAdsorb>("isAdsorb")
      .Property<&CUIList::isScale, &CUIList::setIsScale>("isScale")
      .Property<&CUIList::adsorbRange, &CUIList::setAdsorbRange>("adsorbRange")
      .Property<&CUIList::adsorbSize, &CUIList::setAdsorbSize>("adsorbSize")
      .Property<&ActiveListOf>("activeList")
      .Method<&InitList>("Init", {"num", "lt"})
      .Method<&CUIList::RollToIndex>("RollToIndex", {"index", "time"})
      .Method<&CUIList::RefreshItemByItem>("RefreshItemByItem", {"index"})
      .Method<&CUIList::RefreshAllItem>("RefreshAllItem")
      .Method<&BindValueChanged>("BindValueChangedCallback", {"luaFun", "lt"})
      .Method<&SetRectSize>("SetRectTransformSize", {"trans", "newSize"});

  engine::Class<CUIListItem>(env, "CUIList", "Item")
      .Field<&CUIListItem::index>("index")
      .Field<&CUIListItem::x>("x")
      .Field<&CUIListItem::y>("y")
      .Field<&CUIListItem::go>("go");

  engine::ObjectClass<CUIText, engine::Text>(env, "", "CUIText")
      .Property<&CUIText::textKey, &CUIText::setTextKey>("textKey");

  engine::ObjectClass<ScrollViewNevigation, engine::Component>(env, "", "ScrollViewNevigation")
      .Property<&ScrollViewNevigation::scrollRect, &ScrollViewNevigation::setScrollRect>(
          "scrollRect")
      .Property<&ScrollViewNevigation::viewport, &ScrollViewNevigation::setViewport>("viewport")
      .Property<&ScrollViewNevigation::content, &ScrollViewNevigation::setContent>("content")
      .Method<&Nevigate>("Nevigate", {"item"});
}

}  // namespace host
