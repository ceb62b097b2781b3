#pragma once
// A multicast event the service layer's modules and managers raise. Outside SDKs may finish a module
// from their own threads, so adding, removing and raising are safe from any thread. Raising calls a
// snapshot of the handlers outside the lock: a handler may remove itself (or add others) while it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ih {

template <typename... Args>
class ServiceEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  ServiceEvent() = default;
  ServiceEvent(const ServiceEvent&) = delete;
  ServiceEvent& operator=(const ServiceEvent&) = delete;

  // Returns the id that removes this handler again; 0 is never an id.
  Id Add(Handler handler) {
    if (!handler) return 0;
    std::lock_guard lock(mutex_);
    Id id = ++lastId_;
    handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  void Remove(Id id) {
    std::lock_guard lock(mutex_);
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == id) {
        handlers_.erase(it);
        return;
      }
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

  void Invoke(Args... args) const {
    std::vector<std::shared_ptr<Handler>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot.reserve(handlers_.size());
      for (const auto& h : handlers_) snapshot.push_back(h.second);
    }
    for (const auto& h : snapshot) (*h)(args...);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Id, std::shared_ptr<Handler>>> handlers_;
  Id lastId_ = 0;
};

}  // namespace ih
