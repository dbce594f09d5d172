/*
 * Tests ThreadPoolAdaptor only through its public calls: worker counts and the
 * hardware-concurrency override, first-in first-out order on one worker, refusal and dropping of
 * tasks once destruction begins, how failing tasks are reported, futures from enqueue, and the
 * shared instance under many producers. Tasks are held in place by a Meeting or by promises, so
 * each check sees the pool in a known state. The ThreadPool fixture clears the
 * hardware-concurrency flag so that the counts given to each pool take effect, and sets it again
 * afterwards.
 */
#include <ostrel/thread_pool/ThreadPoolAdaptor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "failing_thread_start.h"

namespace {

// Lets `count` threads meet: each blocks until all have arrived.
class Meeting {
 public:
  explicit Meeting(int count) : missing_(count) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The last thread to arrive wakes the others and returns at once. The earlier ones wait on a
    // predicate, so a wake-up sent before they begin waiting is not lost.
    if (--missing_ == 0) {
      all_here_.notify_all();
      return;
    }
    all_here_.wait(lock, [this] { return missing_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_here_;
  int missing_;
};

// Messages handed to an error callback, from any worker.
class MessageLog {
 public:
  // The callback captures this log by pointer, so the log must outlive every pool that may call
  // it; each test declares the log before its pool, so the pool is destroyed first.
  ThreadPoolAdaptor::ErrorCallback callback() {
    return [this](std::string const& message) {
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(message);
    };
  }
  // Returns a copy taken under the lock, so the caller can compare it while workers may still
  // append.
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Waits until every task queued on `pool` before this call has been taken
// and, on a one-worker pool, has run.
void drain(ThreadPoolAdaptor& pool) {
  pool.enqueue([] {}).get();
}

class ThreadPool : public ::testing::Test {
 protected:
  // The flag is set at load. Left set, every pool would start one worker per hardware thread, and
  // the counts of 0, 1 or 3 that these tests depend on would be ignored.
  void SetUp() override { ThreadPoolAdaptor::setUseHardwareConcurrency(false); }
  void TearDown() override { ThreadPoolAdaptor::setUseHardwareConcurrency(true); }
};

// A plain TEST rather than the fixture, so SetUp does not clear a flag before it is read.
TEST(ThreadPoolSettings, BothFlagsAreSetAtLoad) {
  EXPECT_TRUE(ThreadPoolAdaptor::useHardwareConcurrency());
  EXPECT_TRUE(ThreadPoolAdaptor::useThreadPool());
}

TEST_F(ThreadPool, StartsTheGivenNumberOfWorkers) {
  ThreadPoolAdaptor pool(3, "three");
  EXPECT_EQ(pool.threadCount(), 3u);
  EXPECT_STREQ(pool.getName(), "three");
  Meeting meeting(3);
  std::vector<std::future<void>> done;
  // Each task blocks until all three have arrived, so the futures complete only if three workers
  // run the tasks at the same time; with fewer workers the test would hang.
  for (int i = 0; i < 3; ++i) done.push_back(pool.enqueue([&] { meeting.arriveAndWait(); }));
  for (auto& f : done) f.get();  // three tasks ran at the same time
}

TEST_F(ThreadPool, HardwareConcurrencyOverridesTheGivenCount) {
  ThreadPoolAdaptor::setUseHardwareConcurrency(true);
  // With 8 hardware threads, the pool is asked for 13 workers and starts 8, because the flag
  // overrides the given count.
  ThreadPoolAdaptor pool(std::thread::hardware_concurrency() + 5, nullptr);
  EXPECT_EQ(pool.threadCount(), std::thread::hardware_concurrency());
}

TEST_F(ThreadPool, OneWorkerRunsTasksInPostingOrder) {
  ThreadPoolAdaptor pool(1, "fifo");
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::vector<int> order;
  // The gate holds the only worker, so all 20 tasks are queued before any of them runs; this
  // checks the queue order rather than tasks that happen to run one by one as they are posted.
  pool.post([gate] { gate.wait(); });
  for (int i = 0; i < 20; ++i) pool.post([&order, i] { order.push_back(i); });
  // On one worker, this future completes only after all 20 earlier tasks, so order can be read
  // without a lock.
  std::future<void> last = pool.enqueue([] {});
  open.set_value();
  last.get();

  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
}

TEST_F(ThreadPool, DestructionDropsQueuedTasksOfAPoolWithoutWorkers) {
  bool ran = false;
  std::future<int> result;
  {
    // With no workers nothing runs. The destructor finds no running task, swaps the queue out and
    // destroys each packaged task unrun, which breaks its promise.
    ThreadPoolAdaptor pool(0, "empty");
    pool.post([&ran] { ran = true; });
    result = pool.enqueue([] { return 1; });
  }
  EXPECT_FALSE(ran);
  try {
    result.get();
    FAIL() << "a dropped task must not deliver a value";
  } catch (std::future_error const& error) {
    EXPECT_EQ(error.code(), std::future_errc::broken_promise);
  }
}

TEST_F(ThreadPool, DroppedTaskIsDestroyedOutsideTheQueueLock) {
  // A task whose destruction posts to its own pool: the post must be refused,
  // not wait forever for the lock the destructor holds.
  struct PostsWhenDestroyed {
    ThreadPoolAdaptor* pool;
    std::atomic<bool>* refused;
    ~PostsWhenDestroyed() {
      try {
        pool->post([] {});
      } catch (std::runtime_error const&) {
        *refused = true;
      }
    }
  };
  std::atomic<bool> refused{false};
  {
    ThreadPoolAdaptor pool(0, "self-posting");
    // After reset at 475, the queued lambda holds the only copy, so ~PostsWhenDestroyed runs only
    // when the destructor clears the dropped queue. That happens outside the lock and after
    // shuttingDown is set, so post throws instead of blocking.
    auto payload = std::make_shared<PostsWhenDestroyed>(PostsWhenDestroyed{&pool, &refused});
    pool.post([payload] {});
    payload.reset();
  }
  EXPECT_TRUE(refused.load());
}

TEST_F(ThreadPool, RefusesTasksOnceDestructionBegan) {
  auto pool = std::make_unique<ThreadPoolAdaptor>(1, "closing");
  std::promise<void> running;
  std::atomic<bool> refused{false};
  ThreadPoolAdaptor* const raw = pool.get();
  // The running task posts in a loop until it is refused. The destructor sets shuttingDown before
  // it waits for running tasks to finish, so this task sees the refusal, returns, and lets the
  // destructor go on.
  raw->post([raw, &running, &refused] {
    running.set_value();
    for (;;) {
      try {
        raw->post([] {});
      } catch (std::runtime_error const& error) {
        refused = std::string(error.what()).find("shutting down") != std::string::npos;
        return;
      }
      std::this_thread::yield();
    }
  });
  // Destruction must begin only once the task is running; otherwise the destructor could drop it
  // unrun and refused would stay false.
  running.get_future().wait();
  pool.reset();  // waits for the running task, which ends once refused
  EXPECT_TRUE(refused.load());
}

TEST_F(ThreadPool, DestructionStartsNoQueuedTaskOfABusyPool) {
  // One worker runs a gated task with a backlog behind it. The gate opens
  // only once destruction has begun (the pool refuses tasks from then on):
  // none of the backlog may start, and the queued futures break.
  constexpr int QUEUED = 1000;
  auto pool = std::make_unique<ThreadPoolAdaptor>(1, "busy at shutdown");
  ThreadPoolAdaptor* const raw = pool.get();
  std::promise<void> running;
  std::atomic<bool> refused{false};
  raw->post([raw, &running, &refused] {
    running.set_value();
    for (;;) {
      try {
        raw->post([] {});
      } catch (std::runtime_error const&) {
        refused = true;
        return;
      }
      std::this_thread::yield();
    }
  });
  running.get_future().wait();

  std::atomic<int> ran{0};
  // The only worker is busy in the posting loop, so these 1000 tasks, and the empty tasks the loop
  // itself posts, wait in the queue.
  for (int i = 0; i < QUEUED - 1; ++i) raw->post([&ran] { ++ran; });
  std::future<void> last = raw->enqueue([&ran] { ++ran; });
  // reset sets shuttingDown, the looping task is refused and returns, and the worker then exits
  // before taking anything from the backlog, so ran stays 0.
  pool.reset();

  EXPECT_TRUE(refused.load());
  EXPECT_EQ(ran.load(), 0);
  try {
    last.get();
    FAIL() << "a task dropped at destruction must not deliver a value";
  } catch (std::future_error const& error) {
    EXPECT_EQ(error.code(), std::future_errc::broken_promise);
  }
}

// `what` names the case in test output through PrintTo; `message` is the exact line the pool must
// report.
struct FailureCase {
  char const* what;
  std::function<void()> task;
  std::string message;
};

// gtest finds this overload by argument-dependent lookup and prints the case name instead of raw
// bytes.
void PrintTo(FailureCase const& c, std::ostream* out) { *out << c.what; }

// Deriving from the ThreadPool fixture applies its SetUp and TearDown to every parameter.
class TaskFailure : public ThreadPool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TaskFailure, IsReportedToTheCallbackAndTheWorkerGoesOn) {
  MessageLog log;
  ThreadPoolAdaptor pool(1, "failing");
  pool.setErrorCallback(log.callback());
  bool next_ran = false;
  // A normal task follows the failing one; next_ran shows that the worker went on. On one worker,
  // drain waits for both tasks to run.
  pool.post(GetParam().task);
  pool.post([&next_ran] { next_ran = true; });
  drain(pool);
  EXPECT_TRUE(next_ran);
  EXPECT_EQ(log.messages(), std::vector<std::string>{GetParam().message});
}

TEST_P(TaskFailure, IsWrittenAsOneLineToStandardErrorWithoutCallback) {
  ::testing::internal::CaptureStderr();
  {
    // The report is made inside runTask before the next task starts, so drain already ensures the
    // line was written; the scope also joins the worker before stderr is read.
    ThreadPoolAdaptor pool(1, "failing");
    pool.post(GetParam().task);
    drain(pool);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().message + "\n");
}

// The text of bad_function_call::what() is implementation-defined, so the expected message for the
// empty task is built from that same text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskFailure,
    ::testing::Values(
        FailureCase{"standard exception", [] { throw std::runtime_error("disk full"); },
                    "ThreadPoolAdaptor exception caught: disk full"},
        FailureCase{"other exception", [] { throw 7; }, "ThreadPoolAdaptor exception caught"},
        FailureCase{"empty task", std::function<void()>(),
                    std::string("ThreadPoolAdaptor exception caught: ") +
                        std::bad_function_call().what()}));

TEST_F(ThreadPool, ThrowingCallbackFallsBackToStandardError) {
  ::testing::internal::CaptureStderr();
  {
    ThreadPoolAdaptor pool(1, "callback fails");
    // report catches the exception thrown by this callback and writes the message to standard
    // error instead, so it appears there exactly once.
    pool.setErrorCallback([](std::string const&) { throw std::logic_error("callback broke"); });
    bool next_ran = false;
    pool.post([] { throw std::runtime_error("first"); });
    pool.post([&next_ran] { next_ran = true; });
    drain(pool);
    EXPECT_TRUE(next_ran);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ThreadPoolAdaptor exception caught: first\n");
  // The destructor has waited for this pool's tasks, so the global count is back to zero as long
  // as no other pool is running a task.
  EXPECT_EQ(ThreadPoolAdaptor::s_tasks_running_.load(), 0);
}

TEST_F(ThreadPool, FuturesCarryResultsAndExceptions) {
  MessageLog log;
  ThreadPoolAdaptor pool(2, "futures");
  pool.setErrorCallback(log.callback());

  // The arguments are stored decayed in a tuple that std::apply moves from, so a move-only
  // unique_ptr reaches the call; here 2 and 3 give 5.
  std::future<int> sum = pool.enqueue([](int a, int b) { return a + b; }, 2, 3);
  std::future<std::string> moved =
      pool.enqueue([](std::unique_ptr<std::string> text) { return *text + "!"; },
                   std::make_unique<std::string>("owned"));
  // A shared future keeps the task's result alive while the exception is
  // read. std::future::get() lets go of it before the handler runs, so the
  // worker may free the exception once the handler ends; the C++ runtime
  // orders that with a reference count the thread sanitizer cannot see, and
  // the sanitizer would take the free for a race with the read.
  std::shared_future<void> failed =
      pool.enqueue([] { throw std::out_of_range("no such frame"); }).share();

  EXPECT_EQ(sum.get(), 5);
  EXPECT_EQ(moved.get(), "owned!");
  try {
    failed.get();
    FAIL() << "the task's exception must reach the future";
  } catch (std::out_of_range const& error) {
    EXPECT_STREQ(error.what(), "no such frame");
  }
  // The packaged task stores the exception in its future itself, so runTask never sees it.
  EXPECT_TRUE(log.messages().empty()) << "an exception kept by a future is not also reported";
}

// Each destructor waits on its own pool's tasksRunning. Waiting on the global s_tasks_running_
// instead would block forever behind the busy task.
TEST_F(ThreadPool, PoolIsDestroyedWhileAnotherPoolRunsATask) {
  ThreadPoolAdaptor busy(1, "busy");
  std::promise<void> busy_started;
  std::promise<void> release_busy;
  busy.post([&] {
    busy_started.set_value();
    release_busy.get_future().wait();
  });
  busy_started.get_future().wait();

  {
    ThreadPoolAdaptor idle(1, "idle");
    ThreadPoolAdaptor finishing(1, "finishing");
    finishing.post([] {});
  }  // both must return although the other pool's task still runs
  // The busy task has not been released, so the global count still includes it.
  EXPECT_GE(ThreadPoolAdaptor::s_tasks_running_.load(), 1) << "the running count covers all pools";
  release_busy.set_value();
}

TEST_F(ThreadPool, WorkerThatCannotStartStopsTheOthersAndReachesTheCaller) {
  {
    ostrel::test::FailingThreadStart const fail_after_two(2);
    // The constructor must stop and join the workers it had started before rethrowing; destroying
    // a joinable thread would end the process, so reaching the next line shows they were joined.
    EXPECT_THROW(ThreadPoolAdaptor(4, "doomed"), std::system_error);
  }
  ThreadPoolAdaptor pool(2, "after");
  EXPECT_EQ(pool.enqueue([] { return 42; }).get(), 42);
}

TEST_F(ThreadPool, SharedInstanceRunsTasks) {
  ThreadPoolAdaptor& shared = ThreadPoolAdaptor::instance();
  // instance() returns the same object each time, built with at least one worker and a null name.
  EXPECT_EQ(&shared, &ThreadPoolAdaptor::instance());
  EXPECT_GE(shared.threadCount(), 1u);
  EXPECT_EQ(shared.getName(), nullptr);
  EXPECT_EQ(shared.enqueue([](int x) { return x * 2; }, 21).get(), 42);
}

TEST_F(ThreadPool, ManyProducersPostToTheSharedPool) {
  constexpr int PRODUCERS = 8;
  constexpr int TASKS_EACH = 4000;
  constexpr int FAILING_EACH = 50;
  // 8 producers times (4000 + 50) gives 32400 tasks, each of which calls finish exactly once.
  constexpr int TOTAL = PRODUCERS * (TASKS_EACH + FAILING_EACH);
  ThreadPoolAdaptor& shared = ThreadPoolAdaptor::instance();
  std::atomic<int> failures{0};
  auto counting = [&failures](std::string const&) { ++failures; };
  shared.setErrorCallback(counting);

  std::atomic<int> finished{0};
  std::promise<void> all_done;
  auto finish = [&] {
    if (++finished == TOTAL) all_done.set_value();
  };
  std::atomic<long> sum{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < PRODUCERS; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < TASKS_EACH; ++i) {
        if (i % 2 == 0) {
          shared.post([&, i] {
            sum += i;
            finish();
          });
        } else {
          shared.enqueue([&, i] {
            sum += i;
            finish();
          });
        }
        // Swapping the callback while workers report must be safe.
        if (p == 0 && i % 100 == 0) shared.setErrorCallback(counting);
      }
      for (int i = 0; i < FAILING_EACH; ++i) {
        shared.post([&] {
          finish();
          throw std::runtime_error("expected");
        });
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  all_done.get_future().wait();
  // The last failing tasks may still be reporting: a task stops counting as
  // running only after its report.
  while (ThreadPoolAdaptor::s_tasks_running_ != 0) std::this_thread::yield();
  // The counting callback refers to a local variable, and the shared pool outlives this test, so
  // the callback must be cleared before returning.
  shared.setErrorCallback(nullptr);

  // Each producer adds 0 through 3999, which is 3999 * 4000 / 2 = 7,998,000; 8 producers give
  // 63,984,000.
  long const per_producer = static_cast<long>(TASKS_EACH) * (TASKS_EACH - 1) / 2;
  EXPECT_EQ(sum.load(), PRODUCERS * per_producer);
  EXPECT_EQ(failures.load(), PRODUCERS * FAILING_EACH);
}

}  // namespace
