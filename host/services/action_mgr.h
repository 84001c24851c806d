// CActionMgr: the action runner. It holds the running action containers and steps each of them
// once per frame (the entry component calls Update once the framework has started); a
// container that completes goes back to its pool with everything it holds. A plain object,
// created on the first access of Instance. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/services/action.h"
#include "host/services/action_tweener.h"

namespace host {

class CActionMgr {
 public:
  // The largest number of cached objects in every action pool.
  static constexpr int MAX_SIZE = 5;

  // The runner, created on first access (not initialised here).
  static CActionMgr* Instance();

  // Empties the running list and sets up the pools of every container and action.
  void Init();
  // One stepping pass with the frame's game time.
  void Update();
  // One stepping pass with the given frame time (what Update does).
  void Step(float deltaTime);

  // Adds a container to the running list; it is first stepped in the next pass. The same
  // container may be added more than once and is then stepped once per entry.
  void RunAction(std::shared_ptr<IActionContainer> action);
  // Outside a pass: removes the container's first entry at once, without disposing it (the
  // caller still owns it). From inside a step: the entry is removed and the container disposed
  // once the pass has ended, unless it went back to its pool during the pass.
  void StopAction(const std::shared_ptr<IActionContainer>& action);

  // The tween engine of the tween actions; nullptr until one is plugged in.
  IActionTweener* tweener() const { return m_Tweener.get(); }
  const std::shared_ptr<IActionTweener>& sharedTweener() const { return m_Tweener; }
  void setTweener(std::shared_ptr<IActionTweener> tweener) { m_Tweener = std::move(tweener); }

  // ---- state, for diagnostics and tests ----
  bool isInited() const { return m_IsInited; }
  bool isLocked() const { return m_IsLocked; }
  // Entries in the running list (those added during a pass included).
  std::size_t runningCount() const;

 private:
  struct RunningAction {
    std::shared_ptr<IActionContainer> action;  // empty once it has left during a pass
    std::uint32_t generation = 0;              // the container's generation when it was added
  };

  // Takes the entry out of the pass: disposes the container if asked, logging a failure.
  static void Retire(RunningAction& entry, bool dispose);
  RunningAction* FindEntry(const IActionContainer* action, std::uint32_t generation);
  void FinishPass();

  static inline std::unique_ptr<CActionMgr> s_Instance;

  bool m_IsInited = false;
  bool m_IsLocked = false;
  std::vector<RunningAction> m_ActionNodeList;
  // Added during the pass: they join the running list when it ends.
  std::vector<RunningAction> m_AddedDuringPass;
  // Stopped during the pass, with the generation they were stopped in.
  std::vector<RunningAction> m_InvalidActionList;
  std::shared_ptr<IActionTweener> m_Tweener;
};

}  // namespace host
