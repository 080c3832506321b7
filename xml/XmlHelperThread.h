// A thread that helps its owner along, with the lock and the signal the two share. It starts only
// where there is room for it, and its owner stops it and waits for it before anything the thread
// works on goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vxml {

class TXmlHelperThread {
public:
  TXmlHelperThread() = default;
  ~TXmlHelperThread() { Stop(); }
  TXmlHelperThread(const TXmlHelperThread&) = delete;
  TXmlHelperThread& operator=(const TXmlHelperThread&) = delete;

  // Runs aWork on a thread of its own; false, with nothing started, when there is no room for
  // another thread's stack: the owner then does the work itself.
  template <class TWork> bool Start(TWork aWork) {
    try {
      fThread = std::thread(std::move(aWork));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  bool Started() const { return fThread.joinable(); }
  // Tells the thread to stop and waits until it has.
  void Stop() {
    if (!fThread.joinable())
      return;
    {
      const std::lock_guard lock(fMutex);
      fStopping = true;
    }
    fChanged.notify_all();
    fThread.join();
  }
  // Read by the thread between steps of its work, and under the lock while it waits.
  bool Stopping() const { return fStopping.load(std::memory_order_relaxed); }

  std::mutex& Mutex() { return fMutex; }
  std::condition_variable& Changed() { return fChanged; }

private:
  std::mutex fMutex;
  std::condition_variable fChanged;
  std::atomic<bool> fStopping = false;
  std::thread fThread;
};

} // namespace vxml
