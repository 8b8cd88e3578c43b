/*
 * Prepares a container on the decryption screen before it runs. PrepareContainer hands age files
 * to their own steps; for any other file it probes the header into the shared DecryptionState and
 * shows it. It then refuses with a message on a bad probe or a missing archiver, and finally asks
 * SettleOutput for the output name. Each refusal clears the screen and returns an empty path,
 * which callers take as the sign not to run.
 */
#include "screens/decryption_steps.h"

#include "engine/output_settling.h"
#include "engine/password.h"
#include "engine/shredding.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "screens/age_decryption_steps.h"
#include "screens/ui_seam.h"
#include "store/correspondents.h"

namespace orvekan {
namespace {

// Each literal ends by opening a quote after a line break, so the path follows on its own line and
// is closed here.
PromptMessage NamedError(const std::string& literal, const std::string& path, PromptIcon icon) {
    return PromptMessage{literal + path + "'", kCaptionError, icon, PromptButtons::Ok};
}

}  // namespace

std::string SettleOutput(std::span<const std::string> inputPaths, const std::string& directory,
                         ContainerSummary& summary, UserPrompt& prompt, const RunOutputs* made) {
    const SettledOutput output =
        SettleDecryptionOutput(directory, summary.header.sourceName, inputPaths, prompt, made);
    summary.renameOnExtract = output.renamed ? 1 : 0;
    // Of the output refusals, only the same-as-input one is worded here, and it names the
    // container itself, which is the first input.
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
    // A bad version, and kOk if it is ever passed in, both fall through to the version message,
    // which uses the question icon whatever the moment.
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
    // A bad-version container still has its header and any signed notice shown before it is
    // refused below.
    if (probe == ProbeStatus::kOk || probe == ProbeStatus::kBadVersion) {
        const ContainerHeader& h = summary.header;
        ContainerView shown{h.title, h.fromName, h.toName, h.signerPublicPassword, ""};
        if (!h.signerPublicPassword.empty()) {
            // The signer's name comes from the address book in the home directory, looked up by
            // the signer's public password.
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
    // A compressed container cannot be extracted without the archiver, so it is refused before any
    // output name is asked for.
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

}  // namespace orvekan
