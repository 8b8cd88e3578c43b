/*
 * Computes the editor's pane widths at start, on resize and on dragging the split, and parses the
 * numeric settings they come from. It also turns typed-password problems into the dialogs'
 * messages. Every width stays at zero or more, and left + gap + right equals the client width
 * except where a pane has been clamped to zero.
 */
#include "mail/mail_logic.h"

#include <algorithm>
#include <charconv>

#include "engine/password.h"
#include "screens/ui_seam.h"

namespace orvekan {

std::optional<int> DecimalSetting(const std::string& value) {
    int number = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, number);
    // Rejects empty text, trailing characters, overflow and negatives, so "12a" and "-3" both give
    // nullopt.
    if (value.empty() || ec != std::errc() || ptr != end || number < 0) return std::nullopt;
    return number;
}

PaneWidths InitialPaneWidths(const std::string& mailSize, const std::string& mailPosi,
                             int defaultClientWidth) {
    PaneWidths p;
    p.clientWidth = DecimalSetting(mailSize).value_or(defaultClientWidth);
    // Integer division comes first: with the default width of 625, 625/5 = 125, times 3 = 375,
    // less 2 gives a left pane of 373 and a right pane of 625-373-4 = 248.
    p.left = DecimalSetting(mailPosi).value_or(p.clientWidth / 5 * 3 - 2);
    // A stored position wider than the window is pulled back so that the right pane is never
    // negative.
    p.left = std::clamp(p.left, 0, std::max(0, p.clientWidth - kMailSplitGap));
    p.right = std::max(0, p.clientWidth - p.left - kMailSplitGap);
    return p;
}

PaneWidths ResizedPaneWidths(const PaneWidths& panes, int clientWidth) {
    PaneWidths p{clientWidth, 0, panes.right};
    // Example: a right pane of 248 and a new width of 700 give a left pane of 700-248-4 = 448.
    p.left = clientWidth - panes.right - kMailSplitGap;
    if (p.left < 0) {
        // Narrower than the right pane: the right pane gives way rather than leave the window.
        p.left = 0;
        p.right = std::max(0, clientWidth - kMailSplitGap);
    }
    return p;
}

std::optional<PaneWidths> DraggedPaneWidths(const PaneWidths& panes, int x) {
    // An x at either edge or outside the window is ignored. Example: width 625 and x 300 give left
    // 298 and right 323.
    if (x <= 0 || x >= panes.clientWidth) return std::nullopt;
    // Close to an edge the gap would leave the window; the pane there shrinks to nothing.
    return PaneWidths{panes.clientWidth, std::max(0, x - kMailSplitGap / 2),
                      std::max(0, panes.clientWidth - x - kMailSplitGap / 2)};
}

PromptMessage MailError(const char* text, PromptIcon icon) {
    return PromptMessage{text, kCaptionError, icon, PromptButtons::Ok};
}

std::optional<PromptMessage> TypedPasswordProblem(const std::string& typed, const char* emptyText) {
    // Too short, too long and non-CP932 text share one message; only an empty field gets the
    // dialog's own text.
    switch (PrivatePassword::FromTyped(typed).problem()) {
        case PasswordProblem::kNone:
            return std::nullopt;
        case PasswordProblem::kEmpty:
            return MailError(emptyText, PromptIcon::Question);
        case PasswordProblem::kTooShort:
        case PasswordProblem::kTooLong:
        case PasswordProblem::kNotCp932:
            break;
    }
    return MailError("パスワードは８桁を入力してください。", PromptIcon::Question);
}

bool PrivatePasswordMatches(const std::string& typedPrivate, const std::string& publicPassword) {
    return PrivatePassword::FromTyped(typedPrivate).Matches(publicPassword);
}

}  // namespace orvekan
