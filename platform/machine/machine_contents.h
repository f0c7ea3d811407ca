#pragma once
#include <cstdint>
#include <span>

#include "platform/machine/machine_description.h"

/// Fills `bytes`, the range that starts at linear address `first`, with what a range of `kind`
/// holds when its line gives neither fill= nor image=: the same bytes every run, and plausible
/// ones. RAM (and stuck RAM): the interrupt vector table and the BIOS data area where they
/// live, blank text cells in text video memory (B0000-BFFFF), varied bytes elsewhere. ROM: the
/// system firmware's reset jump, date and `model` byte at FFFF0-FFFFE where the range holds
/// them; any other ROM of 512 bytes or more is an option ROM (55 AA, its length in 512-byte
/// units, a jump to its entry) whose bytes add up to 0.
void generate_contents(RangeKind kind, std::uint32_t first, std::span<std::uint8_t> bytes,
                       std::uint8_t model);
