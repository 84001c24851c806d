// CEventMgr: synchronous publish and subscribe keyed by integer event keys. A listener
// registers a callback under a key and gets a unique id; a broadcast calls every listener of
// the key at once, in the order their registrations took effect. Registrations made while a
// broadcast runs (nested ones included) wait for the manager's next per-frame step. A manager
// component on "CEventMgr" under "MgrRoot". Main thread only.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "host/core/mgr_base.h"
#include "host/resource/pool.h"

namespace host {

// The array of values that a broadcast or a registration hands to listeners; nullptr stands
// for no array at all (an empty array is still an array).
using EventValues = std::vector<std::any>;
using EventArgs = std::shared_ptr<const EventValues>;
using EventCallback = std::function<void(const EventArgs& args)>;

// One listener: its callback and the values given at registration. Pooled.
class CEventHandler : public IPoolable {
 public:
  static std::shared_ptr<CEventHandler> Allocate(EventCallback handler, EventArgs paramArr);

  // Calls the callback with `paramArr`, or with the registration's values when it is null.
  void DoEvent(const EventArgs& paramArr) const { m_Handler(paramArr ? paramArr : m_Params); }
  void OnRecycle() override;

 private:
  EventArgs m_Params;
  EventCallback m_Handler;
};

class CEventMgr : public CMgrBase {
 public:
  // The manager, created on first access under "MgrRoot" (not initialised here).
  static CEventMgr* Instance();

  // Forgets every registration in effect (without handing them back) and restarts ids at 1;
  // waiting registrations stay.
  void Init();
  // Returns the new id. During a broadcast the registration waits for the next per-frame step
  // (its id can be removed already).
  int RegisterEvent(int eventKey, EventCallback action, EventArgs param);
  void RemoveByUniqueId(int uniqueId);
  // Removes every listener of the key, waiting registrations included.
  void RemoveByEventKey(int eventKey);
  // Calls every listener of the key with `param`. A listener that fails is one exception line
  // and the broadcast goes on with the next. isRemove: the key loses its listeners afterwards.
  void BroadcastEvent(int eventKey, bool isRemove, const EventArgs& param);
  // Hands back every registration in effect; ids count on and waiting registrations stay.
  void Clear();

  // The per-frame step: outside a broadcast, waiting registrations take effect, oldest first.
  void Update() override;

  // ---- state, for diagnostics and tests ----
  bool isBroadcasting() const { return m_BroadcastDepth > 0; }
  bool isDirty() const { return m_IsDirty; }
  std::size_t waitingCount() const { return m_Cache.size(); }
  // Registrations in effect.
  std::size_t listenerCount() const { return m_EventMap.size(); }

 private:
  struct Slot {
    int id = 0;
    CEventHandler* handler = nullptr;  // nullptr once the id was removed
  };
  // The ids of one key in the order they took effect. A removed id keeps its slot (emptied)
  // until the set is compacted outside a broadcast.
  struct KeySet {
    std::vector<Slot> slots;
    std::size_t removed = 0;
  };
  struct Registration {
    std::shared_ptr<CEventHandler> handler;
    int key = 0;
    std::size_t slot = 0;
  };
  struct Waiting {
    int key = 0;
    int id = 0;
    std::shared_ptr<CEventHandler> handler;
  };
  // Ends a broadcast; the outermost one hands back what was removed while it ran.
  class BroadcastScope;

  void PutIntoEffect(int key, int id, std::shared_ptr<CEventHandler> handler);
  // Hands a removed handler back to its pool (recycle) or drops it; during a broadcast that
  // waits until the outermost one has ended, since a listener may be running it right now.
  void Release(std::shared_ptr<CEventHandler> handler, bool recycle);
  void RetireSet(std::unique_ptr<KeySet> set);
  // Empties both maps; the handlers go back to their pool (recycle) or are dropped.
  void ForgetAll(bool recycle);
  void Compact(KeySet& set);
  void EndBroadcast();

  static inline engine::Ref<CEventMgr> s_Instance;

  std::unordered_map<int, Registration> m_EventMap;
  std::unordered_map<int, std::unique_ptr<KeySet>> m_EventKeyMap;
  int m_EventUniqueId = 0;
  int m_BroadcastDepth = 0;  // broadcasts running, nested ones counted
  bool m_IsDirty = false;
  std::vector<Waiting> m_Cache;
  // Removed while a broadcast ran; released when the outermost broadcast ends.
  std::vector<std::pair<std::shared_ptr<CEventHandler>, bool>> m_Released;
  std::vector<std::unique_ptr<KeySet>> m_RetiredSets;
};

}  // namespace host
