// The decisions of the mail editor and its dialogs, apart from any widget: how wide each pane
// is, which password text is refused with which message, how the password counters move.
#pragma once

#include <optional>
#include <string>

#include "common/user_prompt.h"

namespace orvekan {

// ---- Pane layout of the editor ----

constexpr int kMailClientWidth = 625;  // 633 outside, less the frame
constexpr int kMailSplitGap = 4;       // the window's own surface between the panes

struct PaneWidths {
    int clientWidth = 0;
    int left = 0;
    int right = 0;
    bool operator==(const PaneWidths&) const = default;
};

// A setting that only the program writes: a decimal number, or nothing usable.
std::optional<int> DecimalSetting(const std::string& value);

// At creation: the client width from "MailSize=" (else `defaultClientWidth`), the left pane
// from "MailPosi=" (else three fifths of the width less 2), the right pane takes the rest
// less the gap.
PaneWidths InitialPaneWidths(const std::string& mailSize, const std::string& mailPosi,
                             int defaultClientWidth = kMailClientWidth);

// Resizing keeps the right pane; the left pane takes what is left (never less than nothing).
PaneWidths ResizedPaneWidths(const PaneWidths& panes, int clientWidth);

// Dragging the split to `x` (strictly inside the client area) puts the gap around it;
// nullopt leaves the panes as they are.
std::optional<PaneWidths> DraggedPaneWidths(const PaneWidths& panes, int x);

// ---- Font of both panes ----

constexpr const char* kDefaultMailFont = "ＭＳ ゴシック";
constexpr int kDefaultMailFontSize = 10;

// ---- Passwords typed into the mail dialogs ----

// Why a typed password cannot be used: nullopt when it has its 8 characters. `emptyText` is
// the dialog's own message for an empty field. The recipient's public password is typed into
// the same kind of field and checked the same way.
std::optional<PromptMessage> TypedPasswordProblem(const std::string& typed, const char* emptyText);

// True when the typed private password has its 8 characters and derives `publicPassword`.
bool PrivatePasswordMatches(const std::string& typedPrivate, const std::string& publicPassword);

// ---- Messages ----

PromptMessage MailError(const char* text, PromptIcon icon);

}  // namespace orvekan
