// What settling an output and shredding a file ask or tell the person, as facts. The engine
// holds no words for the person: the front ends word each question (src/messages/) and show it
// their own way.
#pragma once

#include <string>

namespace orvekan {

enum class PersonQuestionKind {
    // Told, not asked: `name` was written earlier by this run, so the output takes `numbered`.
    kRenamedAfterOwnOutput,
    // `name` already exists in the output folder: overwrite it?
    kOverwrite,
    // Not overwritten: take the free numbered name `numbered` instead?
    kTakeNumbered,
    // `name`, received in a header, is a hidden file's name (it begins with "."): use it?
    kHiddenName,
    // Shred the file `name` (a path)?
    kShred,
};

struct PersonQuestion {
    PersonQuestionKind kind = PersonQuestionKind::kOverwrite;
    std::string name;      // the file asked about, as the person will find it
    std::string numbered;  // the numbered name offered or taken, with its extension
    // Only the person may agree: a standing "yes to all" counts as "no" here.
    bool personOnly = false;
};

class PersonQuestions {
public:
    virtual ~PersonQuestions() = default;
    // True when the person agrees; what is only told returns whatever the front end says.
    virtual bool Ask(const PersonQuestion& question) = 0;
};

}  // namespace orvekan
