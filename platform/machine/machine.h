#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/machine_description.h"
#include "platform/machine/memory_window.h"
#include "platform/machine/shared_file.h"

/// A simulated PC address space, built from a machine description. Every byte access is a
/// look-up in a table of 256-byte pages; a caller that holds a `Machine&` reaches RAM, ROM and
/// addresses with nothing behind them without a call. Storage exists only for declared
/// ranges. A MemoryWindow. Movable, not copyable.
class Machine {
 public:
  /// Builds the machine `description` declares, as parse_machine_text() or
  /// read_machine_file() return it: storage for each ram and stuck range, and each rom range
  /// without a file, filled with its starting contents; the files of shared and live rom ranges
  /// opened; mirrors resolved to what they reach. Throws MachineError naming the line at fault
  /// when an image or a file cannot be had.
  explicit Machine(const MachineDescription& description);
  Machine(Machine&&) noexcept = default;
  Machine& operator=(Machine&&) noexcept = default;

  /// The byte at linear address segment * 16 + offset, wrapped at 1 MiB when the A20 line is
  /// off: RAM and ROM give what they hold, stuck RAM (held AND and) OR or, nothing FF.
  std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset);
  /// Stores `value` at segment * 16 + offset where RAM (or stuck RAM, or a shared file) is;
  /// elsewhere the write is lost.
  void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

  /// One byte's place, looked up once. Reading and writing through it is reading and writing
  /// that address, for a caller that touches the same byte several times in a row.
  class Place;
  Place place(std::uint16_t segment, std::uint16_t offset) const noexcept;
  /// The places of the bytes from (segment, offset) on that behave alike: up to `count` of
  /// them (at least 1), and no further than the end of their page or of what stands there.
  class Places;
  Places places(std::uint16_t segment, std::uint16_t offset, std::size_t count) const noexcept;

  /// Whether memory behind the machine has failed: a mapped file shrank under its mapping, and
  /// what the lost bytes read since is not the file's. One relaxed load.
  bool failed() const noexcept { return memory_lost_->load(std::memory_order_relaxed); }
  /// What failed, for standard error ("shared file PATH shrank ...", "rom file ..."); empty when
  /// nothing did.
  std::string failure_text() const;

  /// The machine's `name` line; empty when it has none.
  const std::string& name() const noexcept { return name_; }
  /// The last linear address it reaches: FFFFF, or 10FFEF with the A20 line on.
  std::uint32_t last_address() const noexcept { return last_reachable_address(address_mask_ != 0xFFFFF); }

 private:
  // Bytes of one page that behave alike, the places `start` to `end` - 1 of the page. The
  // byte at place p is read from read[p - start] and written to write[p - start]; ROM writes
  // and the bytes of nothing go to a scratch page, which a nothing slice reads as FF through
  // its masks. A device slice (device >= 0) reaches its file at position + p - start instead.
  struct Slice {
    std::uint8_t* read = nullptr;
    std::uint8_t* write = nullptr;
    std::int64_t position = 0;
    int device = -1;
    std::uint16_t end = 256;
    std::uint8_t start = 0;
    std::uint8_t and_mask = 0xFF;
    std::uint8_t or_mask = 0x00;
  };

  // A page is one slice, or (where ranges meet inside it) a slice number for each byte.
  struct Page {
    Slice uniform;
    const std::uint8_t* slice_of = nullptr;
    const Slice* slices = nullptr;
  };

  struct Stretch;
  void add_stretches(const MachineDescription& description, std::vector<Stretch>& stretches);
  void build_pages(const std::vector<Stretch>& stretches, std::uint32_t last_address);
  Slice slice_of_stretch(const Stretch* stretch, std::uint32_t first) const;

  std::uint32_t linear_address(std::uint16_t segment, std::uint16_t offset) const noexcept {
    return ((std::uint32_t{segment} << 4) + offset) & address_mask_;
  }

  const Slice& slice_at(std::uint32_t linear) const noexcept {
    const Page& page = pages_[linear >> 8];
    if (page.slice_of == nullptr) [[likely]]
      return page.uniform;
    return page.slices[page.slice_of[linear & 0xFF]];
  }

  std::string name_;
  std::uint32_t address_mask_ = 0xFFFFF;
  struct Unmap {
    std::size_t size;
    void operator()(std::uint8_t* bytes) const noexcept;
  };
  // The scratch page, then each range's bytes.
  std::unique_ptr<std::uint8_t[], Unmap> storage_{nullptr, Unmap{0}};
  // Where the shared files report a loss; it stays in place when the machine is moved.
  std::unique_ptr<std::atomic<bool>> memory_lost_ = std::make_unique<std::atomic<bool>>(false);
  std::vector<SharedFile> shared_files_;
  std::vector<Page> pages_;
  std::vector<std::uint8_t> mixed_slice_of_;  // 256 slice numbers for each mixed page
  std::vector<Slice> mixed_slices_;
};

// The place holds copies of its slice's fields: a write through a byte pointer could alias the
// slice, and the copies spare a reload after every write.
class Machine::Place {
 public:
  std::uint8_t read() const {
    if (device_ >= 0) [[unlikely]]
      return read_device_byte(device_, position_);
    return static_cast<std::uint8_t>((*read_ & and_mask_) | or_mask_);
  }
  void write(std::uint8_t value) const {
    if (device_ >= 0) [[unlikely]]
      return write_device_byte(device_, position_, value);
    *write_ = value;
  }

 private:
  friend class Machine;
  friend class Places;
  Place(const Slice& slice, std::uint32_t place) noexcept
      : read_(slice.read + place),
        write_(slice.write + place),
        position_(slice.position + place),
        device_(slice.device),
        and_mask_(slice.and_mask),
        or_mask_(slice.or_mask) {}
  const std::uint8_t* read_;
  std::uint8_t* write_;
  std::int64_t position_;
  int device_;
  std::uint8_t and_mask_;
  std::uint8_t or_mask_;
};

class Machine::Places {
 public:
  std::size_t size() const noexcept { return size_; }
  /// Visits each byte's place in order while `visit` returns true. The bytes behave alike, so
  /// each kind of byte has a loop and a place of its own, and no byte asks what kind it is.
  template <class Visit>
  std::size_t visit(Visit&& visit) const {
    const Place& first = first_;
    if (first.device_ >= 0) [[unlikely]]
      return visit_each(DevicePlace{first.device_, first.position_}, visit);
    if (first.and_mask_ == 0xFF && first.or_mask_ == 0x00)
      return visit_each(PlainPlace{first.read_, first.write_}, visit);
    return visit_each(MaskedPlace{first.read_, first.write_, first.and_mask_, first.or_mask_}, visit);
  }

 private:
  friend class Machine;
  Places(Place first, std::size_t size) noexcept : first_(first), size_(size) {}

  // RAM, ROM and nothing without masks: what is read is what is stored.
  struct PlainPlace {
    const std::uint8_t* read_at;
    std::uint8_t* write_at;
    std::uint8_t read() const { return *read_at; }
    void write(std::uint8_t value) const { *write_at = value; }
    PlainPlace next() const noexcept { return {read_at + 1, write_at + 1}; }
  };
  // Stuck RAM and nothing: what is read is masked.
  struct MaskedPlace {
    const std::uint8_t* read_at;
    std::uint8_t* write_at;
    std::uint8_t and_mask, or_mask;
    std::uint8_t read() const { return static_cast<std::uint8_t>((*read_at & and_mask) | or_mask); }
    void write(std::uint8_t value) const { *write_at = value; }
    MaskedPlace next() const noexcept { return {read_at + 1, write_at + 1, and_mask, or_mask}; }
  };
  // A device reached through its file positions.
  struct DevicePlace {
    int fd;
    std::int64_t position;
    std::uint8_t read() const { return read_device_byte(fd, position); }
    void write(std::uint8_t value) const { write_device_byte(fd, position, value); }
    DevicePlace next() const noexcept { return {fd, position + 1}; }
  };

  template <class Kind, class Visit>
  std::size_t visit_each(Kind place, Visit& visit) const {
    for (std::size_t i = 0; i < size_; ++i, place = place.next())
      if (!visit(place)) return i;
    return size_;
  }

  Place first_;
  std::size_t size_;
};

inline Machine::Places Machine::places(std::uint16_t segment, std::uint16_t offset,
                                       std::size_t count) const noexcept {
  const std::uint32_t linear = linear_address(segment, offset);
  const Slice& slice = slice_at(linear);
  const std::uint32_t in_page = linear & 0xFF;
  return Places(Place(slice, in_page - slice.start), std::min<std::size_t>(count, slice.end - in_page));
}

inline Machine::Place Machine::place(std::uint16_t segment, std::uint16_t offset) const noexcept {
  const std::uint32_t linear = linear_address(segment, offset);
  const Slice& slice = slice_at(linear);
  return Place(slice, (linear & 0xFF) - slice.start);
}

inline std::uint8_t Machine::read_byte(std::uint16_t segment, std::uint16_t offset) {
  return place(segment, offset).read();
}

inline void Machine::write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  place(segment, offset).write(value);
}

static_assert(MemoryWindow<Machine>);
