// A script file's bytes read as the editor's text and written back: each
// case the bytes, the text and format read, and the same bytes written.
#include "ScriptEncoding.h"

#include <gtest/gtest.h>

namespace {

// Format holds, in order, whether the bytes are Windows-1252, whether they begin with a byte-order
// mark, and the line end to write back.
struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
    TScriptFormat Format;
};

// Text is always UTF-8 with LF ends and no mark; what was taken away lives in Format. Without any
// line end, LF is assumed.
const TCase Cases[] = {
    {"UTF-8, LF", "select 1;\nselect 'ä';\n", "select 1;\nselect 'ä';\n", {false, false, "\n"}},
    {"CR LF", "a;\r\nb;\r\n", "a;\nb;\n", {false, false, "\r\n"}},
    {"CR alone", "a;\rb;", "a;\nb;", {false, false, "\r"}},
    {"no line end", "select 1", "select 1", {false, false, "\n"}},
    {"byte-order mark", "\xEF\xBB\xBFselect 1;\r\n", "select 1;\n", {false, true, "\r\n"}},
    {"Windows-1252", "insert into T values ('caf\xE9 \x80');\r\n", "insert into T values ('café €');\n",
     {true, false, "\r\n"}},
    {"an undefined Windows-1252 byte comes back", "x\x81y", "x\xC2\x81y", {true, false, "\n"}},
    {"empty", "", "", {false, false, "\n"}},
};

TEST(ScriptEncoding, EachCaseReadsAsItsTextAndWritesBackTheSameBytes)
{
    for (const TCase& c : Cases) {
        const TDecodedScript read = DecodeScript(c.Bytes);
        EXPECT_EQ(read.Text, c.Text) << c.Name;
        EXPECT_EQ(read.Format, c.Format) << c.Name;
        const TEncodedScript written = EncodeScript(read.Text, read.Format);
        EXPECT_EQ(written.Bytes, c.Bytes) << c.Name;
        EXPECT_FALSE(written.BecameUtf8) << c.Name;
    }
}

TEST(ScriptEncoding, MixedLineEndsTakeTheFirst)
{
    // Only the first line end, CR LF, is remembered, so the lone LF and CR are also written as CR
    // LF and the bytes differ from those read.
    const TDecodedScript read = DecodeScript("a\r\nb\nc\rd");
    EXPECT_EQ(read.Text, "a\nb\nc\nd");
    EXPECT_EQ(EncodeScript(read.Text, read.Format).Bytes, "a\r\nb\r\nc\r\nd");
}

TEST(ScriptEncoding, ACharacterWindows1252LacksMakesTheFileUtf8)
{
    // The \xC5\x82 is U+0142, which Windows-1252 lacks, so the whole text is written as UTF-8,
    // including the é that would have fitted. The CR LF ends still apply.
    const TEncodedScript written = EncodeScript("caf\xC3\xA9 \xC5\x82\n", {true, false, "\r\n"});
    EXPECT_TRUE(written.BecameUtf8);
    EXPECT_EQ(written.Bytes, "caf\xC3\xA9 \xC5\x82\r\n");
}

} // namespace
