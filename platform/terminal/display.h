#pragma once

/// Where the text screen is shown: the terminal, or nothing.
class Display {
 public:
  virtual ~Display() = default;
  /// The screen has changed; show it when the next frame is due. Cheap enough to call once per
  /// row of output.
  virtual void refresh() = 0;
  /// Bring the display fully up to date now: before a wait for a key, and at the end.
  virtual void present() = 0;
  /// Sound the bell.
  virtual void bell() = 0;
};
