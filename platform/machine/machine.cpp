#include "platform/machine/machine.h"

#include <sys/mman.h>

#include <new>

#include <algorithm>
#include <span>

#include "platform/machine/machine_contents.h"
#include "platform/machine/machine_error.h"
#include "platform/machine/machine_image.h"

/// A stretch of linear addresses that reaches one backing, byte for byte.
struct Machine::Stretch {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint8_t* bytes = nullptr;  // the byte at `first`; nullptr for a device
  bool writable = true;
  std::uint8_t and_mask = 0xFF;
  std::uint8_t or_mask = 0x00;
  int device = -1;
  std::int64_t position = 0;  // a device's file position of `first`
};

namespace {

constexpr std::uint32_t k_page_size = 256;

// A rom with a file shows the file's bytes, as a shared range does; it has no storage.
bool reaches_a_file(const RangeDeclaration& range) {
  return range.kind == RangeKind::shared || (range.kind == RangeKind::rom && !range.file.empty());
}

bool has_storage(const RangeDeclaration& range) {
  return (range.kind == RangeKind::ram || range.kind == RangeKind::rom ||
          range.kind == RangeKind::stuck) &&
         !reaches_a_file(range);
}

}  // namespace

Machine::Machine(const MachineDescription& description)
    : name_(description.name), address_mask_(description.a20 ? 0x1FFFFF : 0xFFFFF) {
  std::size_t storage_size = k_page_size;
  for (const RangeDeclaration& range : description.ranges) {
    if (has_storage(range)) storage_size += range.size();
  }
  // Taken whole at once: every byte is written with its starting contents right away, and a
  // fault for each of its pages costs more than the mapping that fills them in one go.
  void* bytes = ::mmap(nullptr, storage_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  storage_ = std::unique_ptr<std::uint8_t[], Unmap>(static_cast<std::uint8_t*>(bytes), Unmap{storage_size});
  // The scratch page is read through the masks of a nothing slice: it must hold defined bytes.
  std::fill_n(storage_.get(), k_page_size, std::uint8_t{0});
  std::vector<Stretch> stretches;
  add_stretches(description, stretches);
  build_pages(stretches, last_reachable_address(description.a20));
}

void Machine::add_stretches(const MachineDescription& description,
                            std::vector<Stretch>& stretches) {
  std::uint8_t* free_storage = storage_.get() + k_page_size;
  for (const RangeDeclaration& range : description.ranges) {
    const MachineLine where{description.file_name, range.line};
    Stretch stretch{.first = range.first, .last = range.last};
    if (has_storage(range)) {
      const std::span<std::uint8_t> bytes(free_storage, range.size());
      free_storage += range.size();
      if (range.fill) {
        std::fill(bytes.begin(), bytes.end(), *range.fill);
      } else if (!range.image.empty()) {
        read_image(description.folder / range.image, range.first, bytes, where);
      } else {
        generate_contents(range.kind, range.first, bytes, range.model);
      }
      stretch.bytes = bytes.data();
      stretch.writable = range.kind != RangeKind::rom;
      stretch.and_mask = range.and_mask;
      stretch.or_mask = range.or_mask;
    } else if (reaches_a_file(range)) {
      const bool rom = range.kind == RangeKind::rom;
      const SharedFile& file = shared_files_.emplace_back(
          description.folder / range.file, range.offset, range.size(),
          rom ? FileAccess::read_only : FileAccess::read_write, where, *memory_lost_);
      stretch.bytes = file.bytes();
      stretch.writable = !rom;
      stretch.device = file.device();
      stretch.position = static_cast<std::int64_t>(range.offset);
    } else {
      continue;  // a mirror is resolved below; nothing needs no stretch
    }
    stretches.push_back(stretch);
  }
  // A mirror becomes a copy of each stretch its target range meets, moved to the same place
  // of the mirror; the gaps between them hold nothing. The ranges are sorted, so the
  // declared stretches are too. The copies are appended to the same vector, so the declared
  // stretches are reached by index: an iterator would not survive the vector growing.
  const std::size_t declared = stretches.size();
  for (const RangeDeclaration& mirror : description.ranges) {
    if (mirror.kind != RangeKind::mirror) continue;
    const std::uint32_t target_last = mirror.target + (mirror.size() - 1);
    const auto declared_stretches = std::span(stretches).first(declared);
    auto index = static_cast<std::size_t>(
        std::lower_bound(declared_stretches.begin(), declared_stretches.end(), mirror.target,
                         [](const Stretch& s, std::uint32_t address) { return s.last < address; }) -
        declared_stretches.begin());
    for (; index < declared && stretches[index].first <= target_last; ++index) {
      Stretch piece = stretches[index];
      const std::uint32_t from = std::max(piece.first, mirror.target);
      const std::uint32_t to = std::min(piece.last, target_last);
      const std::uint32_t skip = from - piece.first;
      if (piece.bytes != nullptr) piece.bytes += skip;
      piece.position += skip;
      piece.first = mirror.first + (from - mirror.target);
      piece.last = piece.first + (to - from);
      stretches.push_back(piece);
    }
  }
  std::sort(stretches.begin(), stretches.end(),
            [](const Stretch& a, const Stretch& b) { return a.first < b.first; });
}

std::string Machine::failure_text() const {
  for (const SharedFile& file : shared_files_) {
    if (file.shrank()) {
      const char* const kind = file.access() == FileAccess::read_only ? "rom" : "shared";
      return std::string(kind) + " file " + file.name() + " shrank while the run was using it";
    }
  }
  return {};
}

Machine::Slice Machine::slice_of_stretch(const Stretch* stretch, std::uint32_t first) const {
  std::uint8_t* const scratch = storage_.get();
  // Every slice points at bytes, so that taking a place is plain arithmetic; a device slice
  // has none of its own and never reads or writes the scratch page it points at.
  Slice slice{.read = scratch, .write = scratch};
  slice.start = static_cast<std::uint8_t>(first % k_page_size);
  if (stretch == nullptr) {
    slice.and_mask = 0x00;
    slice.or_mask = 0xFF;
    return slice;
  }
  const std::uint32_t skip = first - stretch->first;
  // A live rom's device is open for reading only: a write to it fails and is lost.
  if (stretch->device >= 0) {
    slice.device = stretch->device;
    slice.position = stretch->position + skip;
    return slice;
  }
  slice.read = stretch->bytes + skip;
  slice.write = stretch->writable ? slice.read : scratch;
  slice.and_mask = stretch->and_mask;
  slice.or_mask = stretch->or_mask;
  return slice;
}

void Machine::build_pages(const std::vector<Stretch>& stretches, std::uint32_t last_address) {
  const std::uint32_t page_count = last_address / k_page_size + 1;
  pages_.resize(page_count);
  struct MixedPage {
    std::uint32_t page;
    std::size_t slice_of;
    std::size_t slices;
  };
  std::vector<MixedPage> mixed;
  const auto stretch_from = [&stretches](std::size_t index, std::uint32_t address) {
    return index < stretches.size() && stretches[index].first <= address ? &stretches[index]
                                                                         : nullptr;
  };
  std::size_t next = 0;  // the first stretch that does not end before the page
  for (std::uint32_t page = 0; page < page_count; ++page) {
    const std::uint32_t first = page * k_page_size;
    const std::uint32_t last = std::min(first + (k_page_size - 1), last_address);
    while (next < stretches.size() && stretches[next].last < first) ++next;
    const Stretch* here = stretch_from(next, last);
    if (here == nullptr || (here->first <= first && here->last >= last)) {
      pages_[page].uniform = slice_of_stretch(here, first);
      continue;
    }
    const MixedPage entry{page, mixed_slice_of_.size(), mixed_slices_.size()};
    mixed.push_back(entry);
    mixed_slice_of_.resize(mixed_slice_of_.size() + k_page_size);
    std::size_t index = next;
    for (std::uint32_t address = first; address <= last;) {
      const Stretch* stretch = stretch_from(index, address);
      std::uint32_t end = last;
      if (stretch != nullptr) {
        end = std::min(stretch->last, last);
        ++index;
      } else if (index < stretches.size()) {
        end = std::min(stretches[index].first - 1, last);
      }
      const auto number = static_cast<std::uint8_t>(mixed_slices_.size() - entry.slices);
      std::fill_n(
          mixed_slice_of_.begin() + static_cast<std::ptrdiff_t>(entry.slice_of + (address - first)),
          end - address + 1, number);
      Slice slice = slice_of_stretch(stretch, address);
      slice.end = static_cast<std::uint16_t>(end - first + 1);
      mixed_slices_.push_back(slice);
      address = end + 1;
    }
  }
  // Only now do the mixed tables stay where they are.
  for (const MixedPage& entry : mixed) {
    pages_[entry.page].slice_of = mixed_slice_of_.data() + entry.slice_of;
    pages_[entry.page].slices = mixed_slices_.data() + entry.slices;
  }
}

void Machine::Unmap::operator()(std::uint8_t* bytes) const noexcept { ::munmap(bytes, size); }
