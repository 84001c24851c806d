// The action containers: CSequenceContainer runs its actions one after another,
// CSpawnContainer side by side, CRepeatContainer one action a number of times and
// CRepeatForeverContainer one action endlessly. A container owns its children: disposing it
// disposes them. A repeat-forever can only stand at the top (refused everywhere else with an
// error line). Pooled like every action; handing one back keeps its list storage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/resource/pool.h"
#include "host/services/action.h"

namespace host {

class CSequenceContainer final : public IActionContainer,
                                 public IPoolable,
                                 public std::enable_shared_from_this<CSequenceContainer> {
 public:
  static std::shared_ptr<CSequenceContainer> Allocate();
  // Adds a child at the end (a repeat-forever is refused); returns this container.
  CSequenceContainer& Append(std::shared_ptr<IAction> ac);

  // Steps the current child; the next one starts on the frame after it completed, and the
  // sequence completes on the frame after its last child did.
  bool OnExecute(float deltaTime) override;
  void Reset() override;
  void Dispose() override;
  void OnRecycle() override;

  std::size_t childCount() const { return m_Actions.size(); }
  std::int32_t index() const { return m_Index; }

 private:
  std::vector<std::shared_ptr<IAction>> m_Actions;
  std::int32_t m_Index = 0;
};

class CSpawnContainer final : public IActionContainer,
                              public IPoolable,
                              public std::enable_shared_from_this<CSpawnContainer> {
 public:
  static std::shared_ptr<CSpawnContainer> Allocate();
  CSpawnContainer& Append(std::shared_ptr<IAction> ac);

  // Steps every child still running; completes on the first frame with none left running.
  bool OnExecute(float deltaTime) override;
  void Reset() override;
  void Dispose() override;
  void OnRecycle() override;

  std::size_t childCount() const { return m_Actions.size(); }

 private:
  std::vector<std::shared_ptr<IAction>> m_Actions;
  std::vector<std::int32_t> m_ActionState;  // 1 while the child runs, 0 once it completed
};

class CRepeatContainer final : public IActionContainer,
                               public IPoolable,
                               public std::enable_shared_from_this<CRepeatContainer> {
 public:
  // nullptr (with an error line) for a repeat or repeat-forever child.
  static std::shared_ptr<CRepeatContainer> Allocate(std::shared_ptr<IAction> action,
                                                    std::int32_t count);

  // Completes on the same frame as its child's last completion; a count of 0 or less
  // completes at once without stepping the child.
  bool OnExecute(float deltaTime) override;
  void Reset() override;
  void Dispose() override;
  void OnRecycle() override { NextGeneration(); }

  std::int32_t repeatCount() const { return m_RepeatCount; }

 private:
  std::shared_ptr<IAction> m_Action;
  std::int32_t m_RepeatMaxCount = 0;
  std::int32_t m_RepeatCount = 0;
};

class CRepeatForeverContainer final : public IActionContainer,
                                      public IPoolable,
                                      public std::enable_shared_from_this<CRepeatForeverContainer> {
 public:
  // nullptr (with an error line) for a repeat or repeat-forever child.
  static std::shared_ptr<CRepeatForeverContainer> Allocate(std::shared_ptr<IAction> action);

  // Steps the child and restarts it when it completed; never completes.
  bool OnExecute(float deltaTime) override;
  // Refused with an error line.
  void Reset() override;
  void Dispose() override;
  void OnRecycle() override;

 private:
  std::shared_ptr<IAction> m_Action;
};

}  // namespace host
