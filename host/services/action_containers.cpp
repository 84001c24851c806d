/*
 * Runs trees of actions, one step per frame. CActionMgr calls OnExecute on a top container, which
 * hands the same frame time down to its children and answers true once it has finished; the
 * repeating containers call Reset to run a finished child again. Dispose goes down the tree too,
 * children first, and ends by recycling the container. A null child is accepted when added and
 * throws only when it is stepped or reset.
 */
#include "host/services/action_containers.h"

#include <stdexcept>
#include <utility>

#include "engine/log/log.h"

namespace host {
namespace {

// Looks at the outermost object only, so a repeat wrapped in a sequence passes the nesting checks.
// Null gives false and passes them too.
template <class T>
bool Is(const std::shared_ptr<IAction>& action) {
  return action && dynamic_cast<const T*>(action.get()) != nullptr;
}

// Callers must not hand over an empty action; stepping one fails the step.
IAction& Child(const std::shared_ptr<IAction>& action, const char* container) {
  if (!action) {
    throw std::logic_error(std::string(container) + ": an empty action was added");
  }
  return *action;
}

// Empty entries are skipped rather than thrown on, because CActionMgr also disposes a container
// whose step has just failed on an empty child.
void DisposeAll(const std::vector<std::shared_ptr<IAction>>& actions) {
  for (const auto& action : actions) {
    if (action) {
      action->Dispose();
    }
  }
}

}  // namespace

// ---- sequence ----

std::shared_ptr<CSequenceContainer> CSequenceContainer::Allocate() {
  return CDefaultPool<CSequenceContainer>::Instance()->Allocate();
}

CSequenceContainer& CSequenceContainer::Append(std::shared_ptr<IAction> ac) {
  // A child that never completes would keep the index from moving on. The refusal leaves the list
  // as it was and still returns this container, so a chain of Append calls carries on.
  if (Is<CRepeatForeverContainer>(ac)) {
    engine::log::Error("CSequenceContainer Error : dont allow append CRepeatForeverContainer");
    return *this;
  }
  m_Actions.push_back(std::move(ac));
  return *this;
}

// With two children that each complete on their first step, frame 1 moves the index to 1, frame 2
// to 2, and frame 3 returns true. An empty sequence returns true on its first step.
bool CSequenceContainer::OnExecute(float deltaTime) {
  if (m_Index < 0 || static_cast<std::size_t>(m_Index) >= m_Actions.size()) {
    return true;
  }
  if (Child(m_Actions[static_cast<std::size_t>(m_Index)], "CSequenceContainer")
          .OnExecute(deltaTime)) {
    ++m_Index;
  }
  return false;
}

void CSequenceContainer::Reset() {
  m_Index = 0;
  for (const auto& action : m_Actions) {
    Child(action, "CSequenceContainer").Reset();
  }
}

void CSequenceContainer::Dispose() {
  // Children go first, since OnRecycle clears the list that refers to them.
  DisposeAll(m_Actions);
  RecycleIntoPool(*this);
}

void CSequenceContainer::OnRecycle() {
  m_Index = 0;
  m_Actions.clear();
  // The generation CActionMgr noted in RunAction no longer matches, so an entry still listed for
  // this container is dropped without a second Dispose.
  NextGeneration();
}

// ---- spawn ----

std::shared_ptr<CSpawnContainer> CSpawnContainer::Allocate() {
  return CDefaultPool<CSpawnContainer>::Instance()->Allocate();
}

CSpawnContainer& CSpawnContainer::Append(std::shared_ptr<IAction> ac) {
  if (Is<CRepeatForeverContainer>(ac)) {
    engine::log::Error("CSpawnNodeContainer Error :dont allow append CRepeatForeverContainer");
    return *this;
  }
  m_Actions.push_back(std::move(ac));
  // Both vectors must grow and shrink together: OnExecute and Reset use one index for the two.
  m_ActionState.push_back(1);
  return *this;
}

bool CSpawnContainer::OnExecute(float deltaTime) {
  bool done = true;
  for (std::size_t i = 0; i < m_Actions.size(); ++i) {
    if (m_ActionState[i] != 1) {
      continue;
    }
    if (Child(m_Actions[i], "CSpawnContainer").OnExecute(deltaTime)) {
      m_ActionState[i] = 0;
    }
    // Also set when the child has just completed, so the spawn ends one frame later: children
    // finishing on frames 1 and 3 make it return true on frame 4.
    done = false;
  }
  return done;
}

void CSpawnContainer::Reset() {
  for (std::size_t i = 0; i < m_Actions.size(); ++i) {
    Child(m_Actions[i], "CSpawnContainer").Reset();
    m_ActionState[i] = 1;
  }
}

void CSpawnContainer::Dispose() {
  DisposeAll(m_Actions);
  RecycleIntoPool(*this);
}

void CSpawnContainer::OnRecycle() {
  m_Actions.clear();
  m_ActionState.clear();
  NextGeneration();
}

// ---- repeat ----

std::shared_ptr<CRepeatContainer> CRepeatContainer::Allocate(std::shared_ptr<IAction> action,
                                                             std::int32_t count) {
  if (Is<CRepeatForeverContainer>(action)) {
    engine::log::Error("CRepeatContainer Error :dont allow allocate CRepeatForeverContainer");
    return nullptr;
  }
  if (Is<CRepeatContainer>(action)) {
    engine::log::Error("CRepeatContainer Error :dont allow allocate CRepeatContainer");
    return nullptr;
  }
  std::shared_ptr<CRepeatContainer> repeat = CDefaultPool<CRepeatContainer>::Instance()->Allocate();
  // Both counters are set on every allocation because OnRecycle leaves them as the last run had
  // them.
  repeat->m_RepeatMaxCount = count;
  repeat->m_RepeatCount = 0;
  repeat->m_Action = std::move(action);
  return repeat;
}

bool CRepeatContainer::OnExecute(float deltaTime) {
  if (m_RepeatCount >= m_RepeatMaxCount) {
    return true;
  }
  IAction& child = Child(m_Action, "CRepeatContainer");
  if (!child.OnExecute(deltaTime)) {
    return false;
  }
  // With a count of 3 and a child that completes on its second step, the count rises on steps 2, 4
  // and 6, and step 6 returns true.
  ++m_RepeatCount;
  if (m_RepeatCount >= m_RepeatMaxCount) {
    return true;  // the child is left completed
  }
  child.Reset();
  return false;
}

void CRepeatContainer::Reset() {
  m_RepeatCount = 0;
  Child(m_Action, "CRepeatContainer").Reset();
}

void CRepeatContainer::Dispose() {
  if (m_Action) {
    m_Action->Dispose();
  }
  // Dropped here because this class's OnRecycle only advances the generation.
  m_Action.reset();
  RecycleIntoPool(*this);
}

// ---- repeat forever ----

std::shared_ptr<CRepeatForeverContainer> CRepeatForeverContainer::Allocate(
    std::shared_ptr<IAction> action) {
  if (Is<CRepeatForeverContainer>(action)) {
    engine::log::Error(
        "CRepeatForeverContainer Error :dont allow allocate CRepeatForeverContainer");
    return nullptr;
  }
  if (Is<CRepeatContainer>(action)) {
    engine::log::Error("CRepeatForeverContainer Error :dont allow allocate CRepeatContainer");
    return nullptr;
  }
  std::shared_ptr<CRepeatForeverContainer> repeat =
      CDefaultPool<CRepeatForeverContainer>::Instance()->Allocate();
  repeat->m_Action = std::move(action);
  return repeat;
}

bool CRepeatForeverContainer::OnExecute(float deltaTime) {
  IAction& child = Child(m_Action, "CRepeatForeverContainer");
  if (child.OnExecute(deltaTime)) {
    // The restarted child takes its next step on the following frame, not within this one.
    child.Reset();
  }
  return false;
}

void CRepeatForeverContainer::Reset() {
  engine::log::Error("CRepeatForeverContainer Error : dont allow call 'Reset'");
}

void CRepeatForeverContainer::Dispose() {
  if (m_Action) {
    m_Action->Dispose();
  }
  RecycleIntoPool(*this);
}

void CRepeatForeverContainer::OnRecycle() {
  m_Action.reset();
  NextGeneration();
}

}  // namespace host
