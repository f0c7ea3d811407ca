/*
 * Feeds keys to a LineEditor until Enter, the break key or the end of the keys. The cursor is
 * shown only during the wait for a key.
 */
#include "console/line_entry.h"

#include "console/line_editor.h"
#include "console/run_failure.h"

std::string LineEntry::read_line(CallSite site) {
  TextScreen* echo = shown_on_screen_ ? &screen_ : nullptr;
  LineEditor editor(echo, [this] { channel_.bell(); });
  if (echo) screen_.hide_cursor();
  for (;;) {
    // While keys are waiting the group keeps growing, so a fast burst is echoed in pieces of up to
    // 16 bytes.
    if (editor.has_typed_group() && !keys_.key_waiting()) editor.put_group_in();
    // Whoever reads a redirected standard output sees the prompt before the key is awaited.
    if (!channel_.stdout_is_console()) channel_.stream().flush();
    if (echo) {
      screen_.show_entry_cursor(editor.insert_mode());
      screen_.present();
    }
    std::optional<KeyEvent> key = keys_.next_key();
    if (echo) screen_.hide_cursor();
    if (!key) throw RunFailure(Failure::input_past_end, site);
    LineEditor::Step step = editor.feed(*key);
    if (step == LineEditor::Step::break_key) {
      // No line end follows here, unlike after Enter.
      if (!channel_.stdout_is_console()) channel_.put_text(editor.entry(), site);
      throw BreakKey{};
    }
    if (step == LineEditor::Step::done) break;
  }
  if (echo) {
    screen_.restore_cursor();
    screen_.end_line();
  }
  // The editor echoes only to the screen, so a redirected output gets the line once, in its final
  // form.
  if (!channel_.stdout_is_console()) {
    channel_.put_text(editor.entry(), site);
    channel_.end_line(site);
  }
  return std::string(editor.entry());
}
