// The outputs one run has written so far.
//
// A run over several inputs can reach the same output name twice: "memo.txt" and "memo.doc"
// both become "memo.CRY", as do one name in two folders, names that differ only in what the
// output name drops (the first "~", the bytes past 70), and two received containers whose
// headers name the same file. Writing the second over the first would destroy what the run made
// a moment ago, and with the input already shredded the data would be gone. Settling consults
// this record so that such an output gets a free numbered name instead of a question.
//
// An output is known by its identity (device and inode) once it exists, and by its canonical
// path (real folder plus name) as well, so that a link or another spelling of the folder is
// recognised too.
#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace orvekan {

class RunOutputs {
public:
    // What lies at an output's path before a pipeline writes it.
    struct Before {
        std::string path;
        std::optional<std::pair<dev_t, ino_t>> identity;  // nullopt: nothing there
    };
    static Before Look(const std::string& path);

    // Records `path` as an output of this run (call once it is written).
    void Record(const std::string& path);
    // After the pipeline ran, whatever it returned: records the path when it now holds a file
    // other than the one it held before (a committed output is always a new file). An output
    // written before a later step failed is still this run's.
    void RecordIfMade(const Before& before);

    // True when `path` names an output recorded here.
    bool Holds(const std::string& path) const;
    bool empty() const { return identities_.empty() && paths_.empty(); }

private:
    std::set<std::pair<dev_t, ino_t>> identities_;
    std::set<std::string> paths_;
};

}  // namespace orvekan
