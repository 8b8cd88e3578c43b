#include "screens/decryption_steps.h"

#include "engine/output_settling.h"
#include "engine/password.h"
#include "engine/shredding.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "screens/age_decryption_steps.h"
#include "screens/batch_questions.h"
#include "screens/decryption_messages.h"
#include "screens/ui_seam.h"
#include "store/correspondents.h"

namespace orvekan {
namespace {

PromptMessage NamedError(const std::string& literal, const std::string& path, PromptIcon icon) {
    return PromptMessage{literal + path + "'", kCaptionError, icon, PromptButtons::Ok};
}

void Error(UserPrompt& prompt, const std::string& text, PromptIcon icon) {
    prompt.Show(PromptMessage{text, kCaptionError, icon, PromptButtons::Ok});
}

// Shreds the decrypted container when the user agrees. A container that stays although the
// user asked for its deletion is reported, so nobody believes it gone.
void DeleteDecryptedInput(const std::string& input, UserPrompt& prompt, const WorkRunner& runner) {
    ShredResult result = ShredResult::kDeclined;
    runner(input, [&](const PipelineContext&, UserPrompt& asker) { result = ShredFile(1, input, &asker); });
    if (result == ShredResult::kFailed) {
        prompt.Show(NamedError("ファイルを裁断できません｡\r\n'", input, PromptIcon::Exclamation));
    } else if (result == ShredResult::kNameOnlyRemoved) {
        prompt.Show(PromptMessage{NameOnlyRemovedMessage(input), kCaptionWarning, PromptIcon::Information,
                                  PromptButtons::Ok});
    }
}

bool Stopped(const DecryptionSetup& setup) {
    return setup.cancel != nullptr && setup.cancel->load(std::memory_order_relaxed);
}

// Checks the password, runs the pipeline, and on success deletes the input when asked.
// Returns 0 only for a decryption without fault; `reason` gets the first line of the last
// error the run showed.
int DecryptPrepared(const std::string& input, const std::string& output, bool deleteAfter,
                    DecryptionState& state, DecryptionView& view, UserPrompt& prompt,
                    const WorkRunner& runner, const std::string& ownPublicPassword, std::string& reason) {
    if (IsAgeFile(input)) {
        const int status = RunAgeDecryption(input, output, view, prompt, runner, reason);
        if (status == 0 && deleteAfter) DeleteDecryptedInput(input, prompt, runner);
        return status;
    }
    // A field emptied by a wrong password in a batch fails the check like any wrong password.
    const std::string password = PrivatePassword::FromTyped(view.Password()).bytes();
    DecryptionRun run;
    const bool ran = runner(input, [&](const PipelineContext& context, UserPrompt& asker) {
        RecordingPrompt recorded(asker);
        run = RunDecryption(context, state.containerSummary, state.passwordFailures, input, output, password);
        const std::string& recipient = state.containerSummary.header.toPublicPassword;
        const std::string elsewhere =
            !ownPublicPassword.empty() && recipient != ownPublicPassword ? recipient : std::string();
        if (const auto message = DecryptionRunMessage(run, input, output, elsewhere)) recorded.Show(*message);
        reason = recorded.TakeReason();
    });
    // Only one run at a time: the screen never starts a second one.
    if (!ran) return -1;
    if (run.passwordRejected) {
        view.ClearPassword();
        if (run.clearScreen) {
            view.ClearScreen();
            // The screen empties itself: say why, or the file seems to have vanished.
            prompt.Show(PromptMessage{
                "パスワードを5回続けて間違えたため、画面をクリアしました。\r\n'" + input +
                    "'\r\nもう一度ファイルを開いてからパスワードを入力してください。",
                kCaptionWarning, PromptIcon::Exclamation, PromptButtons::Ok});
        }
        return 1;
    }
    if (run.status == RunStatus::kMissingPath) return -1;
    const int status = static_cast<int>(run.decryptStatus);
    // Status 2 leaves the output in place, but the container is the only sound copy: keep it.
    if (status == 0 && deleteAfter) DeleteDecryptedInput(input, prompt, runner);
    return status;
}

}  // namespace

WorkRunner RunInPlace(std::string programDir, UserPrompt& prompt) {
    return [programDir = std::move(programDir), &prompt](const std::string&, const PipelineWork& work) {
        PipelineContext context;
        context.programDir = programDir;
        work(context, prompt);
        return true;
    };
}

std::string SettleOutput(std::span<const std::string> inputPaths, const std::string& directory,
                         ContainerSummary& summary, UserPrompt& prompt, const RunOutputs* made) {
    const SettledOutput output =
        SettleDecryptionOutput(directory, summary.header.sourceName, inputPaths, prompt, made);
    summary.renameOnExtract = output.renamed ? 1 : 0;
    if (output.refusal == OutputRefusal::kSameAsInput) {
        prompt.Show(NamedError("入出力のファイル名が同じです。復号化できません。\r\n'",
                               inputPaths.front(), PromptIcon::Exclamation));
    }
    return output.path;
}

PromptMessage ProbeRefusalMessage(ProbeStatus status, const std::string& path, DecryptMoment moment) {
    const bool opening = moment == DecryptMoment::Opening;
    switch (status) {
        case ProbeStatus::kCannotOpen:
            return NamedError("ファイルがオープンできません。\r\n'", path,
                              opening ? PromptIcon::Question : PromptIcon::Exclamation);
        case ProbeStatus::kNotContainer:
            return NamedError("ファイルの種類が違います。\r\n'", path,
                              opening ? PromptIcon::Question : PromptIcon::Exclamation);
        case ProbeStatus::kBadVersion:
        case ProbeStatus::kOk:
            break;
    }
    return NamedError("暗号化ファイルのバージョンが違います。\r\n'", path, PromptIcon::Question);
}

std::string PrepareContainer(std::span<const std::string> inputPaths, const DecryptionSetup& setup,
                             DecryptionState& state, DecryptionView& view, DecryptMoment moment,
                             UserPrompt& prompt, const RunOutputs* made) {
    const std::string& inputPath = inputPaths.front();
    if (IsAgeFile(inputPath)) return PrepareAgeFile(inputPaths, setup, state, view, prompt, made);
    // Every newly prepared file starts the wrong-password count afresh.
    state.passwordFailures = 0;
    ContainerSummary& summary = state.containerSummary;
    const ProbeStatus probe = ProbeContainer(inputPath, summary);
    if (probe == ProbeStatus::kOk || probe == ProbeStatus::kBadVersion) {
        const ContainerHeader& h = summary.header;
        ContainerView shown{h.title, h.fromName, h.toName, h.signerPublicPassword, ""};
        if (!h.signerPublicPassword.empty()) {
            shown.signerName = FindCorrespondent(setup.homeDir, h.signerPublicPassword).name;
        }
        view.ShowContainer(shown);
        if (!h.signerPublicPassword.empty()) {
            prompt.Show(PromptMessage{"署名付き文書です。署名者を確認してください。", kCaptionConfirm,
                                      PromptIcon::Question, PromptButtons::Ok});
        }
    }
    if (probe != ProbeStatus::kOk) {
        prompt.Show(ProbeRefusalMessage(probe, inputPath, moment));
        view.ClearScreen();
        return {};
    }
    if (summary.header.compressed && !setup.archiverAvailable) {
        prompt.Show(NamedError("UNLHA32.DLLが無いため解凍、復号化できません。\r\n'", inputPath,
                               PromptIcon::Exclamation));
        view.ClearScreen();
        return {};
    }
    const std::string output = SettleOutput(inputPaths, setup.outputDir, summary, prompt, made);
    if (output.empty()) {
        view.ClearScreen();
        return {};
    }
    view.ShowOutput(output);
    return output;
}

int RunDecryptionScreen(const std::vector<std::string>& batch, const std::string& input,
                        const std::string& output, bool deleteAfter, const DecryptionSetup& setup,
                        DecryptionState& state, DecryptionView& view, UserPrompt& screenPrompt,
                        const WorkRunner& runner, BatchQuestions* questions, BatchReport* report) {
    BatchReport ignored;
    BatchReport& outcomes = report != nullptr ? *report : ignored;
    // A batch's questions may stop it; its messages are recorded for the closing report too.
    RecordingPrompt prompt(questions ? static_cast<UserPrompt&>(*questions) : screenPrompt);
    // One file's outcome; false when the run was stopped before or during it.
    auto note = [&](const std::string& path, int status, const std::string& reason) {
        if (status == static_cast<int>(DecryptStatus::kCancelled)) {
            outcomes.NotRun(path);
            outcomes.SetStopped();
            return false;
        }
        if (status == 0) {
            outcomes.Done(path);
        } else {
            const std::string told = prompt.TakeReason();
            outcomes.Failed(path, !reason.empty() ? reason : told);
        }
        return true;
    };
    // Age files open with the person's identity or a passphrase: a run of them alone asks for
    // no private password.
    const PasswordProblem passwordProblem = RunNeedsPrivatePassword(batch, input)
                                                ? PrivatePassword::FromTyped(view.Password()).problem()
                                                : PasswordProblem::kNone;
    switch (passwordProblem) {
        case PasswordProblem::kNone:
            break;
        case PasswordProblem::kEmpty:
            Error(prompt, "パスワードを入力してください。", PromptIcon::Question);
            return -1;
        case PasswordProblem::kTooShort:
        case PasswordProblem::kTooLong:
        case PasswordProblem::kNotCp932:
            Error(prompt, "パスワードは８桁を入力してください。", PromptIcon::Question);
            return -1;
    }

    int status = -1;
    std::string reason;
    if (!batch.empty()) {
        UserPrompt& asker = prompt;
        // What the batch has written: a later container naming the same file never replaces it.
        RunOutputs made;
        for (size_t i = 0; i < batch.size(); ++i) {
            const std::string& path = batch[i];
            if (Stopped(setup)) {
                for (size_t j = i; j < batch.size(); ++j) outcomes.NotRun(batch[j]);
                outcomes.SetStopped();
                break;
            }
            if (questions) questions->StartFile(i + 1, batch.size());
            status = -1;
            reason.clear();
            prompt.TakeReason();
            view.ShowInput(path);
            if (path.empty()) {
                Error(prompt, "入力ファイルの指定がありません！", PromptIcon::Question);
                note(path, status, reason);
                continue;
            }
            // The output may be none of the batch's files: a later one would be lost unread.
            std::vector<std::string> inputs{path};
            inputs.insert(inputs.end(), batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end());
            const std::string prepared =
                PrepareContainer(inputs, setup, state, view, DecryptMoment::Running, asker, &made);
            if (questions && questions->Stopped()) {  // "中止": this file and the rest stay
                for (size_t j = i; j < batch.size(); ++j) outcomes.NotRun(batch[j]);
                outcomes.SetStopped();
                break;
            }
            if (prepared.empty()) {
                note(path, status, reason);
                continue;
            }
            const RunOutputs::Before before = RunOutputs::Look(prepared);
            status = DecryptPrepared(path, prepared, deleteAfter, state, view, asker, runner, setup.ownPublicPassword,
                                     reason);
            made.RecordIfMade(before);
            if (questions) questions->FileDone();
            if (!note(path, status, reason)) {
                for (size_t j = i + 1; j < batch.size(); ++j) outcomes.NotRun(batch[j]);
                break;
            }
            if (questions && questions->Stopped()) {
                for (size_t j = i + 1; j < batch.size(); ++j) outcomes.NotRun(batch[j]);
                outcomes.SetStopped();
                break;
            }
        }
    } else if (input.empty()) {
        Error(prompt, "入力ファイルの指定がありません！", PromptIcon::Question);
    } else if (SameFile(input, output)) {
        prompt.Show(NamedError("入出力のファイルが同じです。復号化できません。\r\n'", input,
                               PromptIcon::Exclamation));
        view.ShowOutput("");
    } else {
        status = DecryptPrepared(input, output, deleteAfter, state, view, prompt, runner, setup.ownPublicPassword,
                                 reason);
        note(input, status, reason);
    }
    if (status == 0) view.ClearScreen();
    return status;
}

}  // namespace orvekan
