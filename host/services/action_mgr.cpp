#include "host/services/action_mgr.h"

#include <algorithm>
#include <exception>

#include "engine/log/log.h"
#include "engine/loop/time.h"
#include "host/services/action_containers.h"
#include "host/services/actions.h"
#include "host/services/engine_tweener.h"
#include "host/services/tween_actions.h"

namespace host {
namespace {
constexpr const char* kNotInit = "CActionMgr Error : not init";
}  // namespace

CActionMgr* CActionMgr::Instance() {
  if (!s_Instance) {
    s_Instance = std::make_unique<CActionMgr>();
  }
  return s_Instance.get();
}

void CActionMgr::Init() {
  if (m_IsLocked) {
    engine::log::Error("CActionMgr Error : Init from inside a pass");
    return;
  }
  m_ActionNodeList.clear();
  m_AddedDuringPass.clear();
  m_InvalidActionList.clear();
  CDefaultPool<CSequenceContainer>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CSpawnContainer>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CRepeatContainer>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CRepeatForeverContainer>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CDelayAction>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CEventAction>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CMoveAction>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CScaleAction>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CAlphaAction>::Instance()->Init(MAX_SIZE, 0);
  CDefaultPool<CRotateAction>::Instance()->Init(MAX_SIZE, 0);
  if (!m_Tweener) {
    m_Tweener = std::make_shared<EngineTweener>();
  }
  m_IsInited = true;
}

void CActionMgr::Update() {
  Step(static_cast<float>(engine::Time::deltaTime()));
}

void CActionMgr::Retire(RunningAction& entry, bool dispose) {
  std::shared_ptr<IActionContainer> action = std::move(entry.action);
  entry.action.reset();
  if (!dispose) {
    return;
  }
  try {
    action->Dispose();
  } catch (...) {
    engine::log::CurrentException("CActionMgr: handing back an action");
  }
}

void CActionMgr::Step(float deltaTime) {
  if (!m_IsInited) {
    engine::log::Error(kNotInit);
    return;
  }
  if (m_IsLocked) {
    engine::log::Error("CActionMgr Error : a pass is already running");
    return;
  }
  if (m_ActionNodeList.empty()) {
    return;  // nothing runs: additions and stops wait only while a pass runs
  }
  m_IsLocked = true;
  // The newest entry first. Nothing is inserted into or erased from the list while it is
  // walked: additions wait in m_AddedDuringPass, entries that leave are emptied in place and
  // the list is compacted once at the end.
  bool anyLeft = false;
  for (std::size_t i = m_ActionNodeList.size(); i-- > 0;) {
    RunningAction& entry = m_ActionNodeList[i];
    IActionContainer* action = entry.action.get();
    if (action == nullptr) {
      continue;
    }
    if (action->generation() != entry.generation) {
      // Handed back to its pool since it was added (it completed under another entry of the
      // same container, or its owner disposed it): what it holds now is not this entry's.
      Retire(entry, false);
      anyLeft = true;
      continue;
    }
    try {
      if (action->OnExecute(deltaTime)) {
        Retire(m_ActionNodeList[i], true);
        anyLeft = true;
      }
    } catch (...) {
      // A failing step (a destroyed target, a failing callback) takes its container out of
      // the runner; the other containers still run.
      engine::log::CurrentException("CActionMgr: a running action failed");
      Retire(m_ActionNodeList[i], true);
      anyLeft = true;
    }
  }
  if (anyLeft) {
    std::erase_if(m_ActionNodeList, [](const RunningAction& e) { return !e.action; });
  }
  FinishPass();
}

void CActionMgr::FinishPass() {
  m_IsLocked = false;
  for (RunningAction& added : m_AddedDuringPass) {
    m_ActionNodeList.push_back(std::move(added));
  }
  m_AddedDuringPass.clear();
  // Stops requested during the pass. A container that went back to its pool during the pass
  // has a new generation by now and is left alone, whoever holds it now.
  std::vector<RunningAction> stops;
  stops.swap(m_InvalidActionList);
  for (RunningAction& stop : stops) {
    if (stop.action->generation() != stop.generation) {
      continue;
    }
    auto it =
        std::find_if(m_ActionNodeList.begin(), m_ActionNodeList.end(), [&](const RunningAction& e) {
          return e.action == stop.action && e.generation == stop.generation;
        });
    if (it == m_ActionNodeList.end()) {
      continue;
    }
    m_ActionNodeList.erase(it);
    Retire(stop, true);
  }
  stops.clear();
  if (m_InvalidActionList.empty()) {
    m_InvalidActionList.swap(stops);  // keeps the storage for the next pass
  }
}

void CActionMgr::RunAction(std::shared_ptr<IActionContainer> action) {
  if (!m_IsInited) {
    engine::log::Error(kNotInit);
    return;
  }
  if (!action) {
    engine::log::Error("CActionMgr Error : the action is null");
    return;
  }
  const std::uint32_t generation = action->generation();
  (m_IsLocked ? m_AddedDuringPass : m_ActionNodeList).push_back({std::move(action), generation});
}

CActionMgr::RunningAction* CActionMgr::FindEntry(const IActionContainer* action,
                                                 std::uint32_t generation) {
  for (auto* list : {&m_ActionNodeList, &m_AddedDuringPass}) {
    for (RunningAction& e : *list) {
      if (e.action.get() == action && e.generation == generation) {
        return &e;
      }
    }
  }
  return nullptr;
}

void CActionMgr::StopAction(const std::shared_ptr<IActionContainer>& action) {
  if (!m_IsInited) {
    engine::log::Error(kNotInit);
    return;
  }
  if (!action) {
    engine::log::Error("CActionMgr Error : the action is not included in list");
    return;
  }
  RunningAction* entry = FindEntry(action.get(), action->generation());
  if (entry == nullptr) {
    engine::log::Error("CActionMgr Error : the action is not included in list");
    return;
  }
  if (m_IsLocked) {
    // A second stop of the same container in one pass finds it handed back already and
    // does nothing (see FinishPass).
    m_InvalidActionList.push_back({action, entry->generation});
    return;
  }
  m_ActionNodeList.erase(m_ActionNodeList.begin() + (entry - m_ActionNodeList.data()));
}

std::size_t CActionMgr::runningCount() const {
  return static_cast<std::size_t>(
             std::count_if(m_ActionNodeList.begin(), m_ActionNodeList.end(),
                           [](const RunningAction& e) { return e.action != nullptr; })) +
         m_AddedDuringPass.size();
}

}  // namespace host
