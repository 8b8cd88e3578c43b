/*
 * Lets callers that hold a UserPrompt use the engine's settling and shredding routines. Each
 * overload wraps the prompt in a stack-local PromptedQuestions and passes it to the engine
 * overload of the same name, so the person sees and answers the engine's questions as worded
 * messages. The wrapper lives only for the call, so the engine must not keep the questions object
 * after it returns. BuildOutputName and ResolveOutputName are extra names that forward to the
 * single-input encryption and decryption forms.
 */
#include "messages/prompted_settling.h"

#include "messages/person_question_texts.h"

namespace orvekan {

SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension, const std::string& inputPath,
                                     UserPrompt& prompt) {
    // PromptedQuestions derives from PersonQuestions, not UserPrompt. The call below therefore
    // resolves to the engine overload rather than back to this one.
    PromptedQuestions questions(prompt);
    return SettleEncryptionOutput(directory, sourceName, extension, inputPath, questions);
}

SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension,
                                     std::span<const std::string> inputPaths, UserPrompt& prompt,
                                     const RunOutputs* made) {
    PromptedQuestions questions(prompt);
    // `made` is passed through unchanged, null included, so the engine sees the same earlier
    // outputs of the run it would see without a prompt.
    return SettleEncryptionOutput(directory, sourceName, extension, inputPaths, questions, made);
}

SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& inputPath, UserPrompt& prompt) {
    PromptedQuestions questions(prompt);
    return SettleDecryptionOutput(directory, sourceName, inputPath, questions);
}

SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     std::span<const std::string> inputPaths, UserPrompt& prompt,
                                     const RunOutputs* made) {
    PromptedQuestions questions(prompt);
    return SettleDecryptionOutput(directory, sourceName, inputPaths, questions, made);
}

SettledOutput SettleNamedOutput(const std::string& directory, const std::string& name,
                                std::span<const std::string> inputPaths, UserPrompt& prompt,
                                const RunOutputs* made) {
    PromptedQuestions questions(prompt);
    return SettleNamedOutput(directory, name, inputPaths, questions, made);
}

SettledOutput BuildOutputName(const std::string& directory, const std::string& source,
                              const std::string& extension, const std::string& inputPath, UserPrompt& prompt) {
    return SettleEncryptionOutput(directory, source, extension, inputPath, prompt);
}

SettledOutput ResolveOutputName(const std::string& directory, const std::string& originalName,
                                const std::string& inputPath, UserPrompt& prompt) {
    return SettleDecryptionOutput(directory, originalName, inputPath, prompt);
}

ShredResult ShredFile(int mode, const std::string& path, UserPrompt* prompt) {
    // A null prompt calls the engine's form that takes no questions object, so nothing is asked.
    if (!prompt) return ShredFile(mode, path);
    PromptedQuestions questions(*prompt);
    return ShredFile(mode, path, &questions);
}

ShredOutcome ShredFileWithReason(int mode, const std::string& path, UserPrompt* prompt) {
    // A missing prompt is handled as in ShredFile, so both forms treat it the same way.
    if (!prompt) return ShredFileWithReason(mode, path);
    PromptedQuestions questions(*prompt);
    return ShredFileWithReason(mode, path, &questions);
}

}  // namespace orvekan
