// The mail editor's work files hold a mail's plain and cipher text under fixed names: an
// interrupt shreds them wherever the run was, and the next start shreds what a SIGKILL left.
#include "mail/mail_work_files.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/interrupt_cleanup.h"
#include "engine/work_files.h"
#include "mail_test_support.h"

namespace orvekan::testing {
namespace {

using MailWorkFilesTest = MailTest;

TEST_F(MailWorkFilesTest, AnInterruptShredsBothWorkFiles) {
    ASSERT_EQ(MailPlainPath(), PlainWorkFile());
    ASSERT_EQ(MailCipherPath(), CipherWorkFile());
    WriteFile(PlainWorkFile(), "the plain text of a mail");
    WriteFile(CipherWorkFile(), "its cipher text");
    // A descriptor held open shows what the cleanup left in the plain text's blocks.
    const int witness = ::open(PlainWorkFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(witness, 0);
    RunInterruptCleanupForTest();
    std::string left(24, '\0');
    EXPECT_EQ(::pread(witness, left.data(), left.size(), 0), 24);
    ::close(witness);
    EXPECT_EQ(left, std::string(24, '\xCC'));
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(MailWorkFilesTest, TheSweepAtStartShredsWhatAKilledRunLeft) {
    WriteFile(PlainWorkFile(), "left by a run that was killed");
    WriteFile(CipherWorkFile(), "and its cipher text");
    SweepStaleWorkFiles(ProgramDir());
    EXPECT_TRUE(NoWorkFiles());
}

}  // namespace
}  // namespace orvekan::testing
