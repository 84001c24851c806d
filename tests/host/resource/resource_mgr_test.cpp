// CResourceMgr: reference counts with dependencies, the asynchronous queue, deferred unloading
// one bundle per frame, revival, and the failure lines.
#include "tests/host/resource/resource_fixture.h"

#include "engine/assets/text_asset.h"

namespace {

using namespace morna_test;
using host::EResType;

// Counts the calls of a completion callback and keeps what the last one got.
struct Calls {
  int count = 0;
  std::string resName;
  std::shared_ptr<engine::Bundle> bundle;
  EResType resType = EResType::None;
  std::vector<std::any> otherInfo;
  // The delegate holds a pointer to this object, so a Calls must outlive the request that carries
  // it. The fields are overwritten on each call and only count adds up, so a test that wants
  // exactly one call has to check count.
  host::LoadCompletedDelegate Callback() {
    return [this](const std::string& name, const std::shared_ptr<engine::Bundle>& ab, EResType type,
                  const std::vector<std::any>& info) {
      ++count;
      resName = name;
      bundle = ab;
      resType = type;
      otherInfo = info;
    };
  }
};

// LoadAssetBundle has taken the first reference, so the request adds the second and Count ends at
// 2. No frame is stepped between the request and the checks, so the callback can only have run
// inside LoadResObject, even with the asynchronous flag set.
TEST_F(ResourceTest, AsynchronousRequestForALoadedBundleCompletesBeforeItReturns) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  ASSERT_NE(mgr.LoadAssetBundle("a"), nullptr);
  Calls calls;
  // Request lower-cases the path but leaves assetBundleName as "A", so the lower-case name checked
  // below is the manager's doing.
  auto info = Request("A", calls.Callback());
  info->resName = "note";
  info->resType = EResType::UI;
  info->otherInfo = {std::any(7), std::any(std::string("x"))};
  mgr.LoadResObject(info, true);
  EXPECT_EQ(calls.count, 1);
  EXPECT_EQ(info->assetBundleName, "a") << "lower-cased in place";
  EXPECT_EQ(calls.resName, "note");
  EXPECT_EQ(calls.resType, EResType::UI);
  EXPECT_EQ(calls.bundle, mgr.FindLoaded("a")->assetBundle);
  ASSERT_EQ(calls.otherInfo.size(), 2u);
  EXPECT_EQ(std::any_cast<int>(calls.otherInfo[0]), 7);
  EXPECT_EQ(Count("a"), 2);
}

// Both requests arrive before a frame is stepped, so the second meets the first still in the
// queue. It is dropped whole: its callback does not run and it adds no reference, which leaves
// Count at 1 instead of 2.
TEST_F(ResourceTest, SecondRequestForAnAbsentBundleInOneFrameIsDropped) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  Calls first, second;
  mgr.LoadResObject(Request("a", first.Callback()), true);
  mgr.LoadResObject(Request("a", second.Callback()), true);
  EXPECT_EQ(mgr.queuedCount(), 1u);
  ASSERT_TRUE(StepUntil([&] { return first.count > 0; }));
  // The extra frames give a second request that had wrongly been kept the time to complete and
  // show up in the counts.
  Step(3);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 0);
  EXPECT_EQ(Count("a"), 1);
  EXPECT_EQ(mgr.currentTask(), nullptr);
}

TEST_F(ResourceTest, RequestDuringARunningLoadIsDroppedAndAcceptedOnceItEnded) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  Calls running, during, after;
  mgr.LoadResObject(Request("a", running.Callback()), true);
  Step();  // the queue step starts the load
  ASSERT_TRUE(mgr.IsLoading("a"));
  mgr.LoadResObject(Request("a", during.Callback()), true);
  // The running load has already left the queue, so 0 means the new request was not added behind
  // it.
  EXPECT_EQ(mgr.queuedCount(), 0u);
  ASSERT_TRUE(StepUntil([&] { return !mgr.IsLoading("a"); }));
  // The bundle is loaded by now, so this request completes on the spot and needs no further step.
  // Count is 2: one reference from the load that ran and one from this request, with none from the
  // dropped one.
  mgr.LoadResObject(Request("a", after.Callback()), true);
  EXPECT_EQ(running.count, 1);
  EXPECT_EQ(during.count, 0);
  EXPECT_EQ(after.count, 1);
  EXPECT_EQ(Count("a"), 2);

  // The same after a load that failed: the next request is queued again.
  LogCapture log;
  Calls ghost;
  mgr.LoadResObject(Request("ghost", ghost.Callback()), true);
  Step();
  ASSERT_TRUE(mgr.IsLoading("ghost"));
  ASSERT_TRUE(StepUntil([&] { return !mgr.IsLoading("ghost"); }));
  EXPECT_EQ(log.Count("CResourceMgr Error : ghost non-existent"), 1u);
  EXPECT_EQ(ghost.count, 0);
  EXPECT_EQ(mgr.FindLoaded("ghost"), nullptr);
  // Being queued again shows that the failed load left nothing behind that would make the manager
  // treat the name as still loading.
  mgr.LoadResObject(Request("ghost"), true);
  EXPECT_TRUE(mgr.IsQueued("ghost"));
}

// A reference is taken for each path through the dependency graph, not for each distinct bundle.
// Here c is reached from a directly and again through b, which gives 2, while b and a are reached
// once each. Releasing a must walk the same paths, so that all three counts come back to exactly 0
// and no error is logged.
TEST_F(ResourceTest, SharedDependenciesAreCountedOncePerPath) {
  PackPlain({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}});
  auto& mgr = Ready();
  mgr.LoadAssetBundle("a");
  EXPECT_EQ(Count("c"), 2);
  EXPECT_EQ(Count("b"), 1);
  EXPECT_EQ(Count("a"), 1);
  LogCapture log;
  mgr.UnloadAssetBundle("a");
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_EQ(mgr.FindLoaded(name), nullptr) << name;
    // No frame has been stepped since the release, so the records still exist in the waiting list.
    // Count looks there second and returns 0; a record that was gone would give -1000.
    ASSERT_NE(mgr.FindWaitingForUnload(name), nullptr) << name;
    EXPECT_EQ(Count(name), 0) << name;
  }
  EXPECT_EQ(log.sink().Size(), 0u);
}

TEST_F(ResourceTest, AsynchronousLoadCountsDependenciesTheSameWay) {
  // b's request for c arrives while c is queued already: it still holds its reference, so that
  // releasing a balances and a separate reference on c survives it.
  PackPlain({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}});
  auto& mgr = Ready();
  Calls calls;
  mgr.LoadResObject(Request("a", calls.Callback()), true);
  ASSERT_TRUE(StepUntil([&] { return calls.count > 0; }));
  EXPECT_EQ(Count("c"), 2);
  EXPECT_EQ(Count("b"), 1);
  EXPECT_EQ(Count("a"), 1);
  // This separate reference takes c from 2 to 3. Releasing a gives back its two, one direct and
  // one through b, and leaves 1, so c stays loaded.
  mgr.LoadAssetBundle("c");
  LogCapture log;
  mgr.UnloadAssetBundle("a");
  EXPECT_EQ(log.sink().Size(), 0u);
  EXPECT_EQ(Count("c"), 1);
  EXPECT_NE(mgr.FindLoaded("c"), nullptr);
}

TEST_F(ResourceTest, DroppedDuplicateOfABundleWithDependenciesTakesNoReference) {
  // The second request for a is dropped, in the same frame and again while the queue runs:
  // neither may leave a reference on b or c, so one release unloads all three.
  PackPlain({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}});
  auto& mgr = Ready();
  Calls first, second, third;
  mgr.LoadResObject(Request("a", first.Callback()), true);
  mgr.LoadResObject(Request("a", second.Callback()), true);
  // The step sets the queue going, so the third request meets a different state from the second,
  // which found the first still waiting.
  Step();
  mgr.LoadResObject(Request("a", third.Callback()), true);
  ASSERT_TRUE(StepUntil([&] { return first.count > 0; }));
  Step(3);
  EXPECT_EQ(second.count + third.count, 0);
  EXPECT_EQ(Count("a"), 1);
  EXPECT_EQ(Count("b"), 1);
  EXPECT_EQ(Count("c"), 2);
  mgr.UnloadAssetBundle("a");
  // Both conditions are needed: the waiting list runs empty one frame before the deletion pass
  // ends.
  ASSERT_TRUE(StepUntil([&] { return mgr.waitingForUnloadCount() == 0 && !mgr.isDeleting(); }));
  EXPECT_EQ(mgr.loadedCount(), 0u);
}

TEST_F(ResourceTest, ReleasedBundleLoadedAgainBeforeItsUnloadIsRevivedWithoutOpeningTheFile) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  auto bundle = mgr.LoadAssetBundle("a");
  mgr.UnloadAssetBundle("a");
  const host::CGameAsset* record = mgr.FindWaitingForUnload("a");
  ASSERT_NE(record, nullptr);
  fs::remove(m_Root / "a");  // a second open would fail now

  Calls calls;
  auto info = Request("a", calls.Callback());
  info->resName = "fresh";
  info->resType = EResType::Texture;
  mgr.LoadResObject(info, false);
  // This compares addresses: the record has to move from the waiting list back to the loaded ones
  // without being copied or rebuilt, since pointers handed out earlier are expected to stay good.
  EXPECT_EQ(mgr.FindLoaded("a"), record) << "the same record";
  EXPECT_EQ(record->assetBundle, bundle) << "the same bundle";
  EXPECT_TRUE(bundle->isLoaded());
  EXPECT_EQ(record->resName, "fresh");
  EXPECT_EQ(record->resType, EResType::Texture);
  EXPECT_EQ(Count("a"), 1);
  EXPECT_EQ(calls.count, 1);
  // An unload pass waits one frame and then unloads one bundle per frame, so five frames would be
  // enough to unload this bundle if it were still listed.
  Step(5);
  EXPECT_TRUE(bundle->isLoaded()) << "revived bundles are not unloaded";

  // The asynchronous path revives too, completing at once.
  mgr.UnloadAssetBundle("a");
  Calls async;
  mgr.LoadResObject(Request("a", async.Callback()), true);
  EXPECT_EQ(async.count, 1);
  EXPECT_EQ(mgr.FindLoaded("a"), record);
}

TEST_F(ResourceTest, CapitalLettersAreLowerCasedExceptOnTheSynchronousRequestPath) {
  PackPlain({{"ui", {}}});
  auto& mgr = Ready();
  LogCapture log;
  ASSERT_NE(mgr.LoadAssetBundle("UI"), nullptr);
  ASSERT_NE(mgr.FindLoaded("ui"), nullptr);
  mgr.UnloadAssetBundle("UI");
  EXPECT_NE(mgr.FindWaitingForUnload("ui"), nullptr);
  EXPECT_EQ(log.sink().Size(), 0u);
  Step(4);  // unloaded

  // The name keeps its capitals while the path is lower-cased, so the file is found and the
  // synchronous path files the record under "UI".
  auto info = Request("UI");  // path: the bundle root + "ui"
  mgr.LoadResObject(info, false);
  EXPECT_NE(mgr.FindLoaded("UI"), nullptr) << "recorded under the name as given";
  // The release lower-cases the name and looks for "ui", which has no record. It logs the error
  // with that name, and the record "UI" keeps its one reference.
  mgr.UnloadAssetBundle("UI");
  EXPECT_TRUE(log.Contains("CResourceMgr Error : ui non - existent"));
  EXPECT_EQ(Count("UI"), 1);
}

// The expected course is 3 loaded after the first step, then 2, 1 and 0, and one more step to end
// the pass. The test keeps its own shared pointers to the bundles, so isLoaded can still be asked
// after the manager has dropped its records.
TEST_F(ResourceTest, BundlesReleasedInOneFrameUnloadOnePerFrameFromTheFrameAfterThePassStarts) {
  PackPlain({{"a", {}}, {"b", {}}, {"c", {}}});
  auto& mgr = Ready();
  std::vector<std::shared_ptr<engine::Bundle>> bundles;
  for (const char* name : {"a", "b", "c"}) {
    bundles.push_back(mgr.LoadAssetBundle(name));
  }
  Step();
  for (const char* name : {"a", "b", "c"}) {
    mgr.UnloadAssetBundle(name);
  }
  EXPECT_EQ(mgr.waitingForUnloadCount(), 3u);
  auto loaded = [&] {
    int n = 0;
    for (const auto& b : bundles) {
      n += b->isLoaded() ? 1 : 0;
    }
    return n;
  };
  Step();  // the pass starts and waits a frame
  EXPECT_TRUE(mgr.isDeleting());
  EXPECT_EQ(loaded(), 3);
  Step();
  EXPECT_EQ(loaded(), 2);
  EXPECT_FALSE(bundles[0]->isLoaded()) << "oldest release first";
  Step();
  EXPECT_EQ(loaded(), 1);
  Step();
  EXPECT_EQ(loaded(), 0);
  EXPECT_EQ(mgr.waitingForUnloadCount(), 0u);
  // The pass notices the empty list only in the frame after the last unload, so isDeleting turns
  // false one step later than the waiting count reaches 0.
  Step();
  EXPECT_FALSE(mgr.isDeleting());
}

TEST_F(ResourceTest, ReleasingABundleThatIsNotLoadedLogsAndChangesNothing) {
  PackPlain({{"a", {"b"}}, {"b", {}}});
  auto& mgr = Ready();
  mgr.LoadAssetBundle("a");
  mgr.UnloadAssetBundle("a");
  ASSERT_NE(mgr.FindWaitingForUnload("a"), nullptr);
  LogCapture log;
  // The record of a is only waiting for unload, and a release accepts loaded records alone. It
  // must stop before it reaches the dependencies, or the count of b would fall from 0 to -1.
  mgr.UnloadAssetBundle("A");
  mgr.UnloadAssetBundle("never");
  EXPECT_EQ(log.Count("CResourceMgr Error : a non - existent"), 1u);
  EXPECT_EQ(log.Count("CResourceMgr Error : never non - existent"), 1u);
  EXPECT_EQ(log.sink().Size(), 2u) << "dependencies are not released";
  EXPECT_EQ(Count("a"), 0);
  EXPECT_EQ(Count("b"), 0);
}

// The reference belongs to the request and not to its callback, so an empty delegate is skipped
// while the count still goes to 1.
TEST_F(ResourceTest, AsynchronousRequestWithoutCallbackStillHoldsAReference) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  mgr.LoadResObject(Request("a"), true);
  ASSERT_TRUE(StepUntil([&] { return mgr.FindLoaded("a") != nullptr; }));
  EXPECT_EQ(Count("a"), 1);
}

TEST_F(ResourceTest, SynchronousLoadDuringTheAsynchronousLoadOfTheSameBundle) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  Calls calls;
  mgr.LoadResObject(Request("a", calls.Callback()), true);
  Step();
  ASSERT_TRUE(mgr.IsLoading("a"));
  // The synchronous call makes the record with a count of 1 while the asynchronous request is
  // still pending. When that request completes, it must find this record and add its own
  // reference, giving 2, instead of making a second record for the same file.
  auto bundle = mgr.LoadAssetBundle("a");  // takes the running open's result
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(Count("a"), 1);
  ASSERT_TRUE(StepUntil([&] { return calls.count > 0; }));
  EXPECT_EQ(calls.bundle, bundle) << "one record, one open";
  EXPECT_EQ(Count("a"), 2);
  EXPECT_FALSE(mgr.IsLoading("a"));
  EXPECT_EQ(mgr.currentTask(), nullptr);
  EXPECT_TRUE(bundle->isLoaded());
  // The queue goes on.
  PackPlain({{"b", {}}});
  mgr.LoadResObject(Request("b"), true);
  EXPECT_TRUE(StepUntil([&] { return mgr.FindLoaded("b") != nullptr; }));
}

TEST_F(ResourceTest, QueuedRequestWhoseBundleGotLoadedMeanwhileIsCompletedFromTheRecord) {
  PackPlain({{"a", {}}, {"b", {}}});
  auto& mgr = Ready();
  Calls loaded, waiting;
  mgr.LoadResObject(Request("a", loaded.Callback()), true);
  mgr.LoadResObject(Request("b", waiting.Callback()), true);
  // The queued request for a later adds to this record, giving 1 + 1 = 2. For b the load and
  // release leave 0, and its queued request revives the waiting record to 1.
  mgr.LoadAssetBundle("a");  // loaded while queued
  mgr.LoadAssetBundle("b");
  mgr.UnloadAssetBundle("b");  // waiting for unload while queued
  fs::remove(m_Root / "b");    // so a second open would fail
  ASSERT_TRUE(StepUntil([&] { return loaded.count > 0 && waiting.count > 0; }));
  EXPECT_EQ(Count("a"), 2);
  EXPECT_EQ(Count("b"), 1);
  ASSERT_NE(mgr.FindLoaded("b"), nullptr);
  EXPECT_TRUE(mgr.FindLoaded("b")->assetBundle->isLoaded());
  EXPECT_EQ(loaded.count, 1);
  EXPECT_EQ(waiting.count, 1);
}

TEST_F(ResourceTest, SynchronousOpenThatYieldsNothingKeepsNoRecord) {
  PackPlain({{"a", {}}});
  auto& mgr = Ready();
  LogCapture log;
  Calls calls;
  auto info = Request("ghost", calls.Callback());
  mgr.LoadResObject(info, false);
  // This is checked before the two loads below, which try the same absent file again.
  EXPECT_EQ(log.Count("CResourceMgr Error : ghost non-existent"), 1u);
  EXPECT_EQ(calls.count, 0);
  EXPECT_EQ(mgr.FindLoaded("ghost"), nullptr);
  EXPECT_EQ(mgr.LoadObject("ghost", "note"), nullptr);
  EXPECT_EQ(mgr.LoadAssetBundle("ghost"), nullptr);

  // A later load tries the file again.
  fs::copy_file(m_Root / "a", m_Root / "ghost");
  // The file now exists under the ghost name, and loading it works because the failures kept no
  // empty record. A count of 1 shows they left no references either.
  EXPECT_NE(mgr.LoadAssetBundle("ghost"), nullptr);
  EXPECT_EQ(Count("ghost"), 1);
}

TEST_F(ResourceTest, MissingManifestIsOneErrorAndBundlesLoadWithoutDependencies) {
  PackPlain({{"a", {"b"}}, {"b", {}}});
  // The manifest has to go after packing, which writes it, and before Ready, whose Init reports it
  // missing. The log capture is set up between the two for the same reason.
  fs::remove(m_Root / "StreamingAssets");
  LogCapture log;
  auto& mgr = Ready();
  EXPECT_EQ(log.sink().Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("StreamingAssets"));
  EXPECT_FALSE(mgr.hasManifest());
  EXPECT_NE(mgr.LoadAssetBundle("a"), nullptr);
  // The pack declares b as a dependency of a, but that link is known only through the manifest, so
  // nothing asks for b.
  EXPECT_EQ(mgr.FindLoaded("b"), nullptr);
}

TEST_F(ResourceTest, FailingCallbackInTheFrameIsLoggedAndTheQueueGoesOn) {
  PackPlain({{"a", {}}, {"b", {}}});
  auto& mgr = Ready();
  LogCapture log;
  // The generic lambda takes whatever arguments the delegate passes and throws inside the frame.
  // The exception must be caught there, or it would leave Runtime::Step and the request for b
  // would not be served.
  mgr.LoadResObject(Request("a", [](auto&&...) { throw std::runtime_error("boom"); }), true);
  mgr.LoadResObject(Request("b"), true);
  ASSERT_TRUE(StepUntil([&] { return mgr.FindLoaded("b") != nullptr; }));
  EXPECT_TRUE(log.Contains("the load callback of a failed: boom"));
  // The reference is kept although the callback threw, so the bundle still has to be released.
  EXPECT_EQ(Count("a"), 1);
}

}  // namespace
