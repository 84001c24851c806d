/*
 * Keeps two indexes that must agree: m_EventMap owns each handler in effect by id, and
 * m_EventKeyMap lists, per key, the slots a broadcast walks through raw pointers to those
 * handlers. A registration enters both at once, or waits in m_Cache for Update while a broadcast
 * runs. Removal during a broadcast only empties slots, while the handlers and sets taken out are
 * parked in m_Released and m_RetiredSets. EndBroadcast lets go of those when m_BroadcastDepth
 * falls to zero.
 */
#include "host/services/event_mgr.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/log/log.h"
#include "host/resource/default_pool.h"

namespace host {

// ---- CEventHandler ----

std::shared_ptr<CEventHandler> CEventHandler::Allocate(EventCallback handler, EventArgs paramArr) {
  std::shared_ptr<CEventHandler> h = CDefaultPool<CEventHandler>::Instance()->Allocate();
  h->m_Params = std::move(paramArr);
  h->m_Handler = std::move(handler);
  return h;
}

// Drops the values and the callback, so that an idle pooled handler does not keep alive whatever
// the callback captured.
void CEventHandler::OnRecycle() {
  m_Params.reset();
  m_Handler = nullptr;
}

// ---- CEventMgr ----

namespace {
// Emptied slots a key set may gather before it is compacted (outside broadcasts only).
constexpr std::size_t kCompactAfter = 16;
}  // namespace

class CEventMgr::BroadcastScope {
 public:
  explicit BroadcastScope(CEventMgr& mgr) : m_Mgr(mgr) { ++m_Mgr.m_BroadcastDepth; }
  // Lowers the depth on every way out of the broadcast; a depth left above zero would make
  // registrations wait for good.
  ~BroadcastScope() { m_Mgr.EndBroadcast(); }
  BroadcastScope(const BroadcastScope&) = delete;
  BroadcastScope& operator=(const BroadcastScope&) = delete;

 private:
  CEventMgr& m_Mgr;
};

CEventMgr* CEventMgr::Instance() {
  return InstanceOf(s_Instance, "CEventMgr");
}

void CEventMgr::Init() {
  ForgetAll(false);
  m_EventUniqueId = 0;
}

int CEventMgr::RegisterEvent(int eventKey, EventCallback action, EventArgs param) {
  std::shared_ptr<CEventHandler> handler =
      CEventHandler::Allocate(std::move(action), std::move(param));
  const int id = ++m_EventUniqueId;
  if (isBroadcasting()) {
    m_IsDirty = true;
    // Update switches its own frame call off when idle, so a deferral must ask for it again or the
    // entry would stay in m_Cache.
    SetFrameCallWanted(engine::FrameCall::Update, true);
    m_Cache.push_back({eventKey, id, std::move(handler)});
  } else {
    PutIntoEffect(eventKey, id, std::move(handler));
  }
  return id;
}

void CEventMgr::PutIntoEffect(int key, int id, std::shared_ptr<CEventHandler> handler) {
  // Init restarts the count but keeps m_Cache: if id 3 still waits and three new registrations
  // then take effect, the waiting one arrives with an id in use and replaces the newer holder.
  if (m_EventMap.contains(id)) {
    RemoveByUniqueId(id);  // an id handed out again after Init
  }
  std::unique_ptr<KeySet>& set = m_EventKeyMap[key];
  if (!set) {
    set = std::make_unique<KeySet>();
  }
  set->slots.push_back({id, handler.get()});
  // The stored index lets a removal empty its slot without a search; the third entry of a set gets
  // slot 2.
  m_EventMap.emplace(id, Registration{std::move(handler), key, set->slots.size() - 1});
}

void CEventMgr::Update() {
  if (!m_IsDirty) {
    // Nothing waits: the frame leaves this manager out until a registration is put off.
    SetFrameCallWanted(engine::FrameCall::Update, false);
    return;
  }
  if (isBroadcasting()) {
    return;
  }
  std::vector<Waiting> waiting;
  waiting.swap(m_Cache);
  for (Waiting& w : waiting) {
    PutIntoEffect(w.key, w.id, std::move(w.handler));
  }
  waiting.clear();
  if (m_Cache.empty()) {
    m_Cache.swap(waiting);  // keeps the storage
  }
  m_IsDirty = false;
  SetFrameCallWanted(engine::FrameCall::Update, false);
}

void CEventMgr::RemoveByUniqueId(int uniqueId) {
  if (auto it = m_EventMap.find(uniqueId); it != m_EventMap.end()) {
    Registration reg = std::move(it->second);
    m_EventMap.erase(it);
    if (auto setIt = m_EventKeyMap.find(reg.key); setIt != m_EventKeyMap.end()) {
      KeySet& set = *setIt->second;
      if (reg.slot < set.slots.size() && set.slots[reg.slot].id == uniqueId) {
        set.slots[reg.slot].handler = nullptr;
        ++set.removed;
        // Both limits must be met: a set of 20 slots is compacted at 16 removals, one of 40 at 20.
        // Slots emptied during a broadcast count too, but wait for a later removal by id.
        if (!isBroadcasting() && set.removed >= kCompactAfter &&
            set.removed * 2 >= set.slots.size()) {
          Compact(set);
        }
      }
    }
    Release(std::move(reg.handler), true);
    return;
  }
  auto waiting = std::find_if(m_Cache.begin(), m_Cache.end(),
                              [&](const Waiting& w) { return w.id == uniqueId; });
  if (waiting != m_Cache.end()) {
    m_Cache.erase(waiting);  // never called: dropped, not handed back
  }
}

void CEventMgr::RemoveByEventKey(int eventKey) {
  if (auto setIt = m_EventKeyMap.find(eventKey); setIt != m_EventKeyMap.end()) {
    std::unique_ptr<KeySet> set = std::move(setIt->second);
    m_EventKeyMap.erase(setIt);
    for (Slot& slot : set->slots) {
      if (slot.handler == nullptr) {
        continue;
      }
      slot.handler = nullptr;
      if (auto it = m_EventMap.find(slot.id); it != m_EventMap.end()) {
        Release(std::move(it->second.handler), true);
        m_EventMap.erase(it);
      }
    }
    RetireSet(std::move(set));
  }
  std::erase_if(m_Cache, [&](const Waiting& w) { return w.key == eventKey; });
}

void CEventMgr::BroadcastEvent(int eventKey, bool isRemove, const EventArgs& param) {
  auto it = m_EventKeyMap.find(eventKey);
  // An unknown key returns before isRemove is looked at, so registrations still waiting under it
  // stay.
  if (it == m_EventKeyMap.end()) {
    return;
  }
  // The set is walked in place: it cannot grow while a broadcast runs (registrations wait),
  // removed listeners only empty their slot, and a set removed meanwhile stays alive until the
  // outermost broadcast has ended.
  const KeySet* set = it->second.get();
  BroadcastScope scope(*this);
  for (std::size_t i = 0; i < set->slots.size(); ++i) {
    const CEventHandler* handler = set->slots[i].handler;
    if (handler == nullptr) {
      continue;
    }
    try {
      handler->DoEvent(param);
    } catch (...) {
      engine::log::CurrentException(
          fmt::format("CEventMgr: listener {} of event {}", set->slots[i].id, eventKey));
    }
  }
  // Still inside the scope, so the depth is at least 1 and the handlers and the set are parked
  // until the scope's destructor runs.
  if (isRemove) {
    RemoveByEventKey(eventKey);
  }
}

void CEventMgr::Clear() {
  ForgetAll(true);
}

void CEventMgr::ForgetAll(bool recycle) {
  for (auto& [id, reg] : m_EventMap) {
    Release(std::move(reg.handler), recycle);
  }
  m_EventMap.clear();
  for (auto& [key, set] : m_EventKeyMap) {
    RetireSet(std::move(set));
  }
  m_EventKeyMap.clear();
}

void CEventMgr::Release(std::shared_ptr<CEventHandler> handler, bool recycle) {
  if (!handler) {
    return;
  }
  if (isBroadcasting()) {
    m_Released.emplace_back(std::move(handler), recycle);
  } else if (recycle) {
    CDefaultPool<CEventHandler>::Instance()->Recycle(std::move(handler));
  }
}

void CEventMgr::RetireSet(std::unique_ptr<KeySet> set) {
  if (!set) {
    return;
  }
  for (Slot& slot : set->slots) {
    slot.handler = nullptr;  // a broadcast still walking it calls nobody more
  }
  if (isBroadcasting()) {
    m_RetiredSets.push_back(std::move(set));
  }
}

// Moves filled slots forward in order and corrects their registrations' indexes: with slots 0 and
// 2 filled out of four, slot 2 becomes 1 and the size 2. An id already erased from m_EventMap must
// have its slot emptied beforehand, or at() throws.
void CEventMgr::Compact(KeySet& set) {
  std::size_t kept = 0;
  for (const Slot& slot : set.slots) {
    if (slot.handler == nullptr) {
      continue;
    }
    m_EventMap.at(slot.id).slot = kept;
    set.slots[kept++] = slot;
  }
  set.slots.resize(kept);
  set.removed = 0;
}

void CEventMgr::EndBroadcast() {
  if (--m_BroadcastDepth > 0) {
    return;
  }
  std::vector<std::pair<std::shared_ptr<CEventHandler>, bool>> released;
  // Swapped out first, so that the loop does not walk m_Released itself while handlers are being
  // recycled. Entries not marked for recycling are dropped with this local vector.
  released.swap(m_Released);
  for (auto& [handler, recycle] : released) {
    if (recycle) {
      CDefaultPool<CEventHandler>::Instance()->Recycle(std::move(handler));
    }
  }
  m_RetiredSets.clear();
}

}  // namespace host
