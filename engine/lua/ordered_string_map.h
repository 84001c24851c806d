// OrderedStringMap: string keys to string values that remember the order keys were first
// added in, the way scripts' string dictionaries behave. Small maps only: lookups are linear.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class OrderedStringMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  OrderedStringMap() = default;
  OrderedStringMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
      Set(e.first, e.second);
    }
  }
  explicit OrderedStringMap(std::vector<Entry> entries) {
    for (Entry& e : entries) {
      Set(std::move(e.first), std::move(e.second));
    }
  }

  // Replaces the value of an existing key in place; a new key goes last.
  void Set(std::string key, std::string value) {
    if (auto it = Find(key); it != m_Entries.end()) {
      it->second = std::move(value);
    } else {
      m_Entries.emplace_back(std::move(key), std::move(value));
    }
  }
  std::optional<std::string> Get(std::string_view key) const {
    auto it = Find(key);
    return it == m_Entries.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool Contains(std::string_view key) const { return Find(key) != m_Entries.end(); }
  bool Remove(std::string_view key) {
    auto it = Find(key);
    if (it == m_Entries.end()) {
      return false;
    }
    m_Entries.erase(it);
    return true;
  }
  void Clear() { m_Entries.clear(); }

  std::size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  const std::vector<Entry>& entries() const { return m_Entries; }
  auto begin() const { return m_Entries.begin(); }
  auto end() const { return m_Entries.end(); }

  friend bool operator==(const OrderedStringMap&, const OrderedStringMap&) = default;

 private:
  std::vector<Entry>::iterator Find(std::string_view key) {
    return std::find_if(m_Entries.begin(), m_Entries.end(),
                        [&](const Entry& e) { return e.first == key; });
  }
  std::vector<Entry>::const_iterator Find(std::string_view key) const {
    return std::find_if(m_Entries.begin(), m_Entries.end(),
                        [&](const Entry& e) { return e.first == key; });
  }

  std::vector<Entry> m_Entries;
};

}  // namespace engine
