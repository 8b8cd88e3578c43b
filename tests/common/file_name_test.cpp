/*
 * Tests path splitting: PathDir, PathName, PathExt and PathBase cut a UTF-8 path at its last slash
 * and the name at its last dot. The Cp932Name functions do the same for CP932 text, where a
 * backslash or drive colon separates but a 0x5C trail byte of a double-byte character does not.
 */
#include "common/file_name.h"

#include <gtest/gtest.h>

namespace orvekan {
namespace {

TEST(FileName, Utf8Paths) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        const char* base;
    } cases[] = {
        {"/home/u/a.txt", "/home/u/", "a.txt", ".txt", "a"},
        {"a.cpp.c", "", "a.cpp.c", ".c", "a.cpp"},
        {"/d.x/noext", "/d.x/", "noext", "", "noext"},
        {"/d/", "/d/", "", "", ""},
        {"報告書.xlsx", "", "報告書.xlsx", ".xlsx", "報告書"},
    };
    // A path ending in a slash has an empty name, extension and base; a name with no dot has an
    // empty extension.
    for (const auto& c : cases) {
        EXPECT_EQ(PathDir(c.path), c.dir) << c.path;
        EXPECT_EQ(PathName(c.path), c.name) << c.path;
        EXPECT_EQ(PathExt(c.path), c.ext) << c.path;
        EXPECT_EQ(PathBase(c.path), c.base) << c.path;
    }
    EXPECT_EQ(ChangePathExt("/a/b.txt", ".CRY"), "/a/b.CRY");
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
}

TEST(FileName, Cp932TrailByteIsNeverASeparator) {
    // "ソ" is 0x83 0x5C: its second byte is the backslash.
    const std::string so = "\x83\x5C";
    EXPECT_EQ(Cp932NameFile(so + ".txt"), so + ".txt");
    // No separator is found, so the directory part is empty even though the second byte is 0x5C.
    EXPECT_EQ(Cp932NameDir(so + ".txt"), "");
    EXPECT_EQ(Cp932NameExt(so + ".txt"), ".txt");
    EXPECT_EQ(Cp932NameBase(so + ".txt"), so);
    EXPECT_EQ(Cp932NameFile("C:\\dir\\" + so), so);
    EXPECT_EQ(Cp932NameDir("C:\\dir\\" + so + "\\x.c"), "C:\\dir\\" + so + "\\");
    // A real backslash and a drive colon still separate.
    EXPECT_EQ(Cp932NameFile("a\\b"), "b");
    EXPECT_EQ(Cp932NameFile("C:b.txt"), "b.txt");
    // "表" is 0x95 0x5C.
    EXPECT_EQ(Cp932NameBase("\x95\x5C.x.y"), "\x95\x5C.x");
}

TEST(FileName, AsciiCaseInsensitiveCompare) {
    EXPECT_TRUE(EqualsIgnoreAsciiCase(".CRY", ".cry"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(".cry", ".cr"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(".txt", ".cry"));
}

}  // namespace
}  // namespace orvekan
