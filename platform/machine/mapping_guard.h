#pragma once
#include <signal.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

/// Keeps a MAP_SHARED mapping of a file from ending the process when the file shrinks under
/// it. Touching a page past the file's new end raises SIGBUS; while a guard lives, a SIGBUS
/// handler covers that page and the rest of the guarded mapping with anonymous memory, so that
/// the access completes (a read gives 0), and sets the guard's flags. A SIGBUS that no guarded
/// mapping explains gets the disposition that was in force before the first guard was made, at
/// once. Guards are made and destroyed on one thread; the handler itself is async-signal-safe.
class MappingGuard {
 public:
  /// Guards the `size` bytes of the mapping that starts at the page-aligned `mapping`. A loss
  /// sets `lost` as well as the guard's own flag; `lost` must outlive the guard.
  MappingGuard(void* mapping, std::size_t size, std::atomic<bool>& lost);
  ~MappingGuard();
  MappingGuard(const MappingGuard&) = delete;
  MappingGuard& operator=(const MappingGuard&) = delete;

  /// Whether pages of this mapping were lost: what was read from them since is not the file's.
  bool lost() const noexcept { return lost_here_.load(std::memory_order_relaxed); }

 private:
  static void on_bus_error(int signal_number, siginfo_t* info, void* context);
  /// Covers the lost pages of the guarded mapping that holds `address`. False when no guarded
  /// mapping holds it, or its pages cannot be covered.
  static bool cover_lost_pages(std::uintptr_t address) noexcept;

  std::uintptr_t begin_;
  std::uintptr_t end_;  ///< past the last page
  std::atomic<bool>& lost_;
  std::atomic<bool> lost_here_{false};
  std::atomic<MappingGuard*> next_{nullptr};
};
