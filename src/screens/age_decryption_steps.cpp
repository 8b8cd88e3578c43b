/*
 * Prepares and runs the decryption of age files for the decryption screen. PrepareAgeFile reads
 * the header, shows it and settles the output name. RunAgeDecryption reads the header again and
 * asks for a passphrase only when the header says so. It then hands the runner a job and an end
 * callback, which share one heap object holding the passphrase, the outcome and the reason shown.
 */
#include "screens/age_decryption_steps.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/crypto_library.h"
#include "screens/age_decryption_messages.h"
#include "screens/batch_report.h"
#include "store/age_identity_store.h"

namespace orvekan {
namespace {

// For example, kOk gives 0, kCancelled and kInputChanged give their DecryptStatus numbers, and
// every other status gives -1.
int RunStatusNumber(AgeStatus status) {
    switch (status) {
        case AgeStatus::kOk: return 0;
        case AgeStatus::kCancelled: return static_cast<int>(DecryptStatus::kCancelled);
        case AgeStatus::kInputChanged: return static_cast<int>(DecryptStatus::kInputChanged);
        default: return -1;
    }
}

// Wipes a passphrase typed for one file once the run no longer needs it.
struct PassphraseWipe {
    std::optional<std::string>& passphrase;
    ~PassphraseWipe() {
        if (passphrase) WipeSecret(*passphrase);
    }
};

}  // namespace

bool IsAgeFile(const std::string& path) { return RecogniseAgeFile(path) != AgeFileKind::kNotAge; }

bool RunNeedsPrivatePassword(const std::vector<std::string>& batch, const std::string& input) {
    // A batch of two age files and one other file returns true. A batch of only age files returns
    // false.
    if (batch.empty()) return input.empty() || !IsAgeFile(input);
    return !std::all_of(batch.begin(), batch.end(), [](const std::string& path) { return IsAgeFile(path); });
}

ContainerView AgeFileView(const AgeFileSummary& summary) {
    ContainerView view;
    view.title = summary.armoured ? "age形式のファイル (テキスト)" : "age形式のファイル";
    view.toName = summary.passphrase ? "パスフレーズで暗号化"
                                     : "age の鍵 " + std::to_string(summary.recipients) + "件";
    return view;
}

std::string PrepareAgeFile(std::span<const std::string> inputPaths, const DecryptionSetup& setup,
                           DecryptionState& state, DecryptionView& view, UserPrompt& prompt,
                           const RunOutputs* made) {
    const std::string& inputPath = inputPaths.front();
    // Resets the failure count and the summary, so nothing from a container prepared earlier
    // carries over.
    state.passwordFailures = 0;
    // No container header stands for this file: only its output name is kept, for a later
    // change of the output folder.
    state.containerSummary = ContainerSummary{};
    AgeFileSummary summary;
    const AgeStatus probe = ProbeAgeFile(inputPath, nullptr, summary);
    if (probe != AgeStatus::kOk) {
        // An unreadable header ends preparation: message, cleared screen, and an empty path for
        // the caller.
        prompt.Show(AgeProbeMessage(probe, inputPath));
        view.ClearScreen();
        return {};
    }
    view.ShowContainer(AgeFileView(summary));
    // Only the source name is filled in, so that SettleOutput derives the output as it would from
    // a container header.
    state.containerSummary.header.sourceName = AgePlainName(inputPath);
    const std::string output = SettleOutput(inputPaths, setup.outputDir, state.containerSummary, prompt, made);
    if (output.empty()) {
        view.ClearScreen();
        return {};
    }
    view.ShowOutput(output);
    return output;
}

void RunAgeDecryption(const std::string& input, const std::string& output, DecryptionView& view,
                      UserPrompt& prompt, const WorkRunner& runner, const AgeDecryptionDone& done) {
    // The header is read again: the file may have changed since it was prepared.
    AgeFileSummary summary;
    const AgeStatus probe = ProbeAgeFile(input, nullptr, summary);
    if (probe != AgeStatus::kOk) {
        prompt.Show(AgeProbeMessage(probe, input));
        done(-1, {});
        return;
    }
    // What the job and its end share; the passphrase is wiped when both are done with it.
    struct Shared {
        std::optional<std::string> passphrase;
        // Declared after passphrase, so it is destroyed first and wipes the string while it still
        // exists, once both lambdas have dropped the shared pointer.
        PassphraseWipe wipe{passphrase};
        AgeRunOutcome outcome;
        std::string reason;
    };
    auto shared = std::make_shared<Shared>();
    if (summary.passphrase) {
        // A cancelled question (nullopt) calls done at once with its reason, and no job starts.
        shared->passphrase = view.AgePassphrase(input);
        if (!shared->passphrase) {
            done(-1, "パスフレーズの入力を取り消しました。");
            return;
        }
    }
    const bool ran = runner(
        input,
        [shared, input, output](const PipelineContext& context, UserPrompt& asker) {
            // Messages pass through a recording prompt so that the reason given to done comes from
            // what was shown.
            RecordingPrompt recorded(asker);
            AgeRunOutcome& outcome = shared->outcome;
            AgeDecryptFileRequest request;
            request.inputPath = input;
            request.outputPath = output;
            const std::string identityPath = AgeIdentityPath(context.programDir);
            if (shared->passphrase) {
                request.identities.passphrases.push_back(*shared->passphrase);
                outcome.byPassphrase = true;
            } else {
                // A missing store and an unreadable one become different key problems, and either
                // one keeps the engine from running.
                const IdentityStoreStatus keys = ReadOwnAgeIdentities(context.programDir, request.identities.keys);
                if (keys == IdentityStoreStatus::kMissing) {
                    outcome.keyProblem = AgeKeyProblem::kNoIdentity;
                } else if (keys != IdentityStoreStatus::kOk) {
                    outcome.keyProblem = AgeKeyProblem::kIdentityUnusable;
                }
            }
            if (outcome.keyProblem == AgeKeyProblem::kNone) outcome.status = DecryptAgeFile(context, request);
            // The request's copy of the passphrase is wiped as soon as the engine returns; the
            // copy in Shared is wiped later by PassphraseWipe.
            for (std::string& p : request.identities.passphrases) WipeSecret(p);
            if (const auto message = AgeRunMessage(outcome, input, output, identityPath)) recorded.Show(*message);
            shared->reason = recorded.TakeReason();
        },
        [shared, done] {
            const AgeRunOutcome& outcome = shared->outcome;
            // A key problem gives -1, because the status was never set.
            done(outcome.keyProblem != AgeKeyProblem::kNone ? -1 : RunStatusNumber(outcome.status), shared->reason);
        });
    // When the runner does not take the job, done is still called, with no reason.
    if (!ran) done(-1, {});
}

}  // namespace orvekan
