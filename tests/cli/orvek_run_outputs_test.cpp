// What one run of the command-line tool writes, it never destroys: two inputs that come to one
// output name both survive, even with -y and --delete-input. Names from received headers are
// never trusted blindly, and the password file is read only when it is a small regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

// Adds helpers that list a folder's files or contents, and a way to show an argument list when an
// expectation fails.
class OrvekRunOutputsTest : public OrvekCliTest {
protected:
    // The contents of the files in `folder`, sorted.
    std::vector<std::string> Contents(const std::string& folder) {
        // The folder is taken as a full path, unlike Files. Each entry's bytes are read with
        // ReadFile, and a folder that cannot be opened gives an empty list. Sorting makes the
        // result comparable to a sorted list of expected contents, whatever order readdir returns.
        std::vector<std::string> contents;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") contents.push_back(ReadFile(folder + "/" + n));
            }
            closedir(d);
        }
        std::sort(contents.begin(), contents.end());
        return contents;
    }
    // The paths of the files in `folder` (under `work`), sorted.
    std::vector<std::string> Files(const std::string& folder) {
        // The folder is taken relative to work, and full paths come back. The . and .. entries are
        // skipped, and a missing folder yields an empty list.
        std::vector<std::string> names;
        if (DIR* d = opendir((work + folder).c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(work + folder + "/" + n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Each argument is followed by a space, so a failed expectation shows the command that was
    // run.
    static std::string Line(const std::vector<std::string>& args) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        return line;
    }
};

TEST_F(OrvekRunOutputsTest, TwoInputsOfOneOutputNameBothSurviveWithDeleteInput) {
    std::string kana;
    // Each あ takes two CP932 bytes, so the two names of the last case agree in their first 70
    // bytes and differ only after them.
    for (int i = 0; i < 35; ++i) kana += "あ";  // 70 CP932 bytes
    struct Case {
        const char* what;
        std::vector<std::string> inputs;  // under in/
    } cases[] = {
        {"same base name, two extensions", {"memo.txt", "memo.doc"}},
        {"one name in two folders", {"a/memo.txt", "b/memo.txt"}},
        {"the first tilde dropped", {"re~port.txt", "report.txt"}},
        {"cut to 70 CP932 bytes", {kana + "甲.txt", kana + "乙.txt"}},
    };
    // This is the start of the notice that an output was renamed because this run had already made
    // a file of that name. Every encrypt round must print it.
    const std::string renamed = "はこの処理で作成したファイルのため、出力ファイル名を '";
    // Rounds are numbered so each gets a fresh folder: 4 cases, 2 directions and 2 answers make
    // r0/ to r15/.
    int round = 0;
    for (const Case& c : cases) {
        for (const bool decrypt : {false, true}) {
            for (const bool yes : {true, false}) {
                const std::string trace = std::string(c.what) + (decrypt ? ", decrypt" : ", encrypt") +
                                          (yes ? ", -y" : ", asked without a terminal");
                SCOPED_TRACE(trace);
                const std::string r = "r" + std::to_string(round++) + "/";
                // mkdir is not recursive, so the round folder (the empty name) and in must come
                // before in/a and in/b. The a and b folders serve the case of one name in two
                // folders.
                for (const char* sub : {"", "in", "in/a", "in/b", "sent", "out", "back"}) {
                    mkdir((work + r + sub).c_str(), 0700);
                }
                std::vector<std::string> inputs, contents;
                for (const std::string& name : c.inputs) {
                    inputs.push_back(r + "in/" + name);
                    // The trace and the name make each content unique across all rounds, so the
                    // final comparison proves that every input reached an output of its own.
                    contents.push_back(trace + " / " + name);
                    WriteFile(work + inputs.back(), contents.back());
                }
                // Sorted to match the order of the lists Contents returns.
                std::sort(contents.begin(), contents.end());
                if (decrypt) {
                    // Each received in a container of its own; the headers carry the names.
                    for (size_t i = 0; i < inputs.size(); ++i) {
                        // Encrypting into a folder of its own lets the single file made be found
                        // without knowing how the tool names it.
                        const std::string one = r + "sent/" + std::to_string(i);
                        mkdir((work + one).c_str(), 0700);
                        ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", one, inputs[i]}).exit, 0);
                        const std::vector<std::string> made = Files(one);
                        ASSERT_EQ(made.size(), 1u);
                        // Moving it out as sent/0.CRY or sent/1.CRY gives the containers distinct
                        // file names. Their headers still name the original inputs, so only the
                        // names they decrypt to collide.
                        ASSERT_EQ(rename(made[0].c_str(), (work + one + ".CRY").c_str()), 0);
                        inputs[i] = one + ".CRY";
                    }
                }
                // Both directions share --delete-input and one output folder, so an output written
                // over another would be lost for good.
                std::vector<std::string> args = {decrypt ? "decrypt" : "encrypt", "--delete-input", "-o", r + "out"};
                if (decrypt) {
                    args.insert(args.end(), {"--password-file", "pw"});
                } else {
                    args.insert(args.end(), {"-r", pub});
                }
                // Without -y no terminal is attached, and the run is still expected to finish with
                // exit 0.
                if (yes) args.push_back("-y");
                args.insert(args.end(), inputs.begin(), inputs.end());
                const Result run = Run(args);
                EXPECT_EQ(run.exit, 0) << Line(args) << run.err;
                // With --delete-input, every input, plain file or container, must be gone after
                // the run.
                for (const std::string& input : inputs) EXPECT_FALSE(FileExists(work + input)) << input;
                // Each output printed is a file of its own.
                std::set<std::string> printed;
                // Stdout is split at each newline, and text after the last newline is not counted.
                // The set drops duplicates, so its size equals the input count only when every
                // printed path differs.
                for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
                    printed.insert(run.out.substr(at, end - at));
                }
                EXPECT_EQ(printed.size(), inputs.size()) << run.out;
                if (decrypt) {
                    // Decrypted outputs must hold exactly the inputs' contents, one file each. The
                    // rename notice and the round trip are checked only for encrypt, hence the
                    // continue.
                    EXPECT_EQ(Contents(work + r + "out"), contents);
                    continue;
                }
                // Two inputs meeting at one container name must be reported as a renaming.
                EXPECT_NE(run.err.find(renamed), std::string::npos) << run.err;
                // Every container gives its input back.
                std::vector<std::string> back = {"decrypt", "--password-file", "pw", "-o", r + "back"};
                // Every file in out goes into a single decrypt run aimed at back.
                for (const std::string& container : Files(r + "out")) back.push_back(container);
                // There are five fixed arguments plus one per container: with two inputs that
                // makes 7, so out holds exactly one container per input.
                ASSERT_EQ(back.size(), 5 + inputs.size());
                const Result returned = Run(back);
                EXPECT_EQ(returned.exit, 0) << returned.err;
                EXPECT_EQ(Contents(work + r + "back"), contents);
            }
        }
    }
}

TEST_F(OrvekRunOutputsTest, AnEarlierOutputIsNeverOfferedForOverwriting) {
    // Two containers naming memo.txt, decrypted where memo.txt already exists: the person's own
    // file may be replaced on -y, the run's own output never.
    mkdir((work + "sender").c_str(), 0700);
    mkdir((work + "sender/b").c_str(), 0700);
    WriteFile(work + "sender/memo.txt", "first");
    WriteFile(work + "sender/b/memo.txt", "second");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", ".", "sender/memo.txt"}).exit, 0);
    // Renaming memo.CRY away keeps the second encrypt from meeting it. The header of each
    // container still names memo.txt.
    ASSERT_EQ(rename((work + "memo.CRY").c_str(), (work + "1.CRY").c_str()), 0);
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", ".", "sender/b/memo.txt"}).exit, 0);
    ASSERT_EQ(rename((work + "memo.CRY").c_str(), (work + "2.CRY").c_str()), 0);
    WriteFile(work + "out/memo.txt", "old");
    // -y answers the question about the pre-existing out/memo.txt, so the first container replaces
    // it.
    Result r = Run({"decrypt", "-y", "--password-file", "pw", "-o", "out", "1.CRY", "2.CRY"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(ReadFile(work + "out/memo.txt"), "first");
    // The second output takes memo0.txt, with a 0 put in before the extension, instead of
    // overwriting the first output.
    EXPECT_EQ(ReadFile(work + "out/memo0.txt"), "second");
    // One overwrite question (the old file), answered by -y; then the line about the renaming.
    EXPECT_NE(r.err.find("既に 'memo.txt' が存在しています"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'memo.txt' はこの処理で作成したファイルのため、出力ファイル名を 'memo0.txt' に変更しました。"),
              std::string::npos)
        << r.err;
    // Outputs are printed in input order, one per line.
    EXPECT_EQ(r.out, "out/memo.txt\nout/memo0.txt\n");
}

TEST_F(OrvekRunOutputsTest, AHiddenNameFromAHeaderIsNeverUsedWithoutThePerson) {
    mkdir((work + "sender").c_str(), 0700);
    WriteFile(work + "sender/.bash_aliases", "alias ls='rm -rf ~'");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", "sender", "sender/.bash_aliases"}).exit, 0);
    // The encrypt output of .bash_aliases is named .CRY. Renaming it gives the container an
    // ordinary file name while its header still carries the hidden name.
    ASSERT_EQ(rename((work + "sender/.CRY").c_str(), (work + "aliases.CRY").c_str()), 0);
    const std::string refused = "隠しファイルの名前のため、復号化しませんでした。";
    const std::string question = "'.bash_aliases' は、隠しファイル (名前が「.」で始まるファイル) の名前です。";
    struct Case {
        const char* what;
        bool exists;
        std::vector<std::string> options;
    } cases[] = {
        {"new file, -y", false, {"-y"}},
        {"existing file, -y", true, {"-y"}},
        {"new file, no terminal", false, {}},
        {"existing file, no terminal", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets out/.bash_aliases afresh. The unlink of an absent file simply fails.
        if (c.exists) {
            WriteFile(work + "out/.bash_aliases", "mine");
        } else {
            unlink((work + "out/.bash_aliases").c_str());
        }
        std::vector<std::string> args = {"decrypt", "--delete-input", "--password-file", "pw", "-o", "out"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("aliases.CRY");
        const Result r = Run(args);
        // The refusal makes the run exit 1 and print no output path.
        EXPECT_EQ(r.exit, 1) << r.err;
        EXPECT_NE(r.err.find(question), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("この質問には -y で答えられません"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(refused), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(FileExists(work + "aliases.CRY"));  // not decrypted, so not shredded
        if (c.exists) {
            EXPECT_EQ(ReadFile(work + "out/.bash_aliases"), "mine");
        } else {
            EXPECT_FALSE(FileExists(work + "out/.bash_aliases"));
        }
        // Nor is the hidden name written under the renamed form 0.bash_aliases.
        EXPECT_FALSE(FileExists(work + "out/0.bash_aliases"));
    }
}

TEST_F(OrvekRunOutputsTest, AHiddenNameIsAskedOnTheTerminalEvenWithYes) {
    mkdir((work + "sender").c_str(), 0700);
    WriteFile(work + "sender/.bash_aliases", "alias ll='ls -l'");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", "sender", "sender/.bash_aliases"}).exit, 0);
    ASSERT_EQ(rename((work + "sender/.CRY").c_str(), (work + "aliases.CRY").c_str()), 0);
    // orvek on a pseudo-terminal, where the person answers.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const pid_t child = fork();
    if (child == 0) {
        // setsid makes the child a session leader without a controlling terminal, which TIOCSCTTY
        // needs before it can take the slave as one.
        setsid();
        // Exit 120 marks a failed setup and 127 a failed exec, so a status of 0 can come only from
        // the tool itself.
        if (ioctl(slave, TIOCSCTTY, 0) != 0 || chdir(work.c_str()) != 0) _exit(120);
        // Standard input, output and error all go to the terminal, so both the question and the
        // answer pass through it.
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        execl(ORVEK_BINARY, ORVEK_BINARY, "decrypt", "-y", "--password-file", "pw", "-o", "out", "aliases.CRY",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent keeps only the master, leaving the child as the sole holder of the slave.
    close(slave);
    std::string seen;
    // Reads until the question waits for its answer; a guard against a hang, not a timing check.
    while (seen.find("[y/n] ") == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        char buf[256];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(seen.find("'.bash_aliases' は、隠しファイル"), std::string::npos) << seen;
    // No line showing the question answered by -y may appear: the prompt must wait for the person.
    EXPECT_EQ(seen.find("-> y (-y)"), std::string::npos) << seen;
    // The typed y allows the hidden name.
    ASSERT_EQ(write(master, "y\n", 2), 2);
    EXPECT_EQ(testing::WaitGuarded(child), 0);
    close(master);
    // The file now holds the sent contents under its hidden name.
    EXPECT_EQ(ReadFile(work + "out/.bash_aliases"), "alias ll='ls -l'");
}

TEST_F(OrvekRunOutputsTest, AgeRunsKeepTheirOutputsApartToo) {
    Result key = Run({"keygen"});
    ASSERT_EQ(key.exit, 0) << key.err;
    // keygen prints the recipient on the first line of its standard output.
    const std::string recipient = key.out.substr(0, key.out.find('\n'));
    for (const char* sub : {"a", "b", "sent", "sent/b"}) mkdir((work + sub).c_str(), 0700);
    WriteFile(work + "a/memo.txt", "from a");
    WriteFile(work + "b/memo.txt", "from b");
    WriteFile(work + ".own", "my own dot file");
    // The person's own dot file is no received name: nothing to ask.
    Result r = Run({"encrypt", "--age", "-r", recipient, "-y", "--delete-input", "-o", "sent", "a/memo.txt",
                    "b/memo.txt", ".own"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // For age the 0 goes in before .age, giving memo.txt.age and then memo.txt0.age.
    EXPECT_EQ(r.out, "sent/memo.txt.age\nsent/memo.txt0.age\nsent/.own.age\n");
    // Two received files of one name decrypt side by side.
    ASSERT_EQ(rename((work + "sent/memo.txt0.age").c_str(), (work + "sent/b/memo.txt.age").c_str()), 0);
    r = Run({"decrypt", "-y", "--delete-input", "-o", "out", "sent/memo.txt.age", "sent/b/memo.txt.age"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(ReadFile(work + "out/memo.txt"), "from a");
    // The second follows the same memo0.txt pattern as the other container kind.
    EXPECT_EQ(ReadFile(work + "out/memo0.txt"), "from b");
    // A received hidden name is not written on -y.
    r = Run({"decrypt", "-y", "-o", "out", "sent/.own.age"});
    // The run is refused: it exits 1 with the hidden-name message and writes no file.
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("隠しファイルの名前のため、復号化しませんでした。"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(work + "out/.own"));
}

TEST_F(OrvekRunOutputsTest, AReceivedNameIsWrittenAsItIsPrinted) {
    mkdir((work + "sender").c_str(), 0700);
    // The source name holds an escape sequence and a tab.
    WriteFile(work + "sender/a\x1b[2Jb\tc.txt", "escaped");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", ".", "sender/a\x1b[2Jb\tc.txt"}).exit, 0);
    // The container is named from the source name's stem, and renaming it gives it a plain name.
    ASSERT_EQ(rename((work + "a\x1b[2Jb\tc.CRY").c_str(), (work + "c.CRY").c_str()), 0);
    Result r = Run({"decrypt", "--password-file", "pw", "-o", "out", "c.CRY"});
    EXPECT_EQ(r.exit, 0) << r.err;
    // Each control byte, the ESC and the tab, becomes an underscore, and the path printed is the
    // path written on disk.
    EXPECT_EQ(r.out, "out/a_[2Jb_c.txt\n");
    EXPECT_EQ(ReadFile(work + "out/a_[2Jb_c.txt"), "escaped");
}

TEST_F(OrvekRunOutputsTest, ThePasswordFileIsASmallRegularFile) {
    WriteFile(work + "doc.txt", "secret content");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "doc.txt"}).exit, 0);
    ASSERT_EQ(mkfifo((work + "fifo").c_str(), 0600), 0);
    mkdir((work + "folder").c_str(), 0700);
    // big holds 9 + 4088 = 4097 bytes, one over the 4096 limit.
    WriteFile(work + "big", "secret12\n" + std::string(4096 - 9 + 1, 'x'));
    // full holds exactly 4096 bytes and must be accepted.
    WriteFile(work + "full", "secret12\n" + std::string(4096 - 9, 'x'));
    const std::string notRegular = "パスワードのファイルが通常のファイルではありません (フォルダー、FIFO、デバイスなど): ";
    struct Case {
        const char* file;
        std::string message;  // empty: the file is read
    } cases[] = {
        {"fifo", notRegular + "fifo"},
        {"folder", notRegular + "folder"},
        {"/dev/zero", notRegular + "/dev/zero"},
        {"big", "パスワードのファイルが大きすぎます (4 KiB まで): big"},
        {"missing", "パスワードのファイルを読めません: missing"},
        {"full", ""},
    };
    for (const auto& c : cases) {
        // Each case decrypts doc.CRY, made above from doc.txt, with only the password file
        // changing.
        const Result r = Run({"decrypt", "--password-file", c.file, "-o", "out", "doc.CRY"});
        if (c.message.empty()) {
            EXPECT_EQ(r.exit, 0) << c.file << r.err;
            EXPECT_EQ(ReadFile(work + "out/doc.txt"), "secret content");
            continue;
        }
        EXPECT_EQ(r.exit, 1) << c.file << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << r.err;
        // A refused password file leaves no output behind.
        EXPECT_FALSE(FileExists(work + "out/doc.txt")) << c.file;
    }
}

}  // namespace
}  // namespace orvekan
