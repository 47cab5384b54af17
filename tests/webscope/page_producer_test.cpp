// Template expansion of the page producer.

#include "Page_Producer.h"

#include <gtest/gtest.h>

using namespace webscope;

namespace {

// Replaces each tag by "[name|param|param...]" and records the calls.
struct RecordingHandler {
    std::vector<std::string> calls;

    THTMLTagEvent event()
    {
        // The lambda keeps a pointer to this object, so the handler must outlive the producer that
        // calls it.
        return [this](TPageProducer&, TTag, const std::string& name, const TStringList& params, TTextPieces& text) {
            std::string shown = "[" + name;
            for (const std::string& p : params)
                shown += "|" + p;
            // Assigning text replaces the tag in the output. The name is also recorded, so a test
            // can check the order of the calls apart from the page.
            text = TTextPieces(shown + "]");
            calls.push_back(name);
        };
    }
};

std::string expand(const std::vector<std::string>& lines, RecordingHandler& handler)
{
    TPageProducer producer;
    producer.HTMLDoc = TStringList(lines);
    producer.OnHTMLTag = handler.event();
    return producer.Content().Text();
}

TEST(WebscopePageProducer, TextWithoutTagsIsItsLinesWithLineEnds)
{
    TPageProducer producer;
    // No line here holds a hash after its less-than sign, so each passes through unchanged and
    // gains a CRLF, the empty line and the last one included.
    producer.HTMLDoc = TStringList{"<html>", "", "      >", "<!frameset>"};
    EXPECT_EQ(producer.Content().Text(), "<html>\r\n\r\n      >\r\n<!frameset>\r\n");
}

TEST(WebscopePageProducer, ReplacesTagsInOrderAndKeepsWhatFollows)
{
    RecordingHandler handler;
    std::string page = expand({"<head>", "<#Button_OnClick xform=\"Select_Table\">", "a<#One>b<#two>c", "<#table>"},
                              handler);
    EXPECT_EQ(page, "<head>\r\n[Button_OnClick|xform=Select_Table]\r\na[One]b[two]c\r\n[table]\r\n");
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"Button_OnClick", "One", "two", "table"}));
}

TEST(WebscopePageProducer, SplitsAndDecodesParameters)
{
    // A plus becomes a space, a doubled percent sign one percent sign (100%%25 gives 100%25), and
    // %41 gives A. Quotes may start in mid-value and are removed. In the last case the
    // greater-than sign ends the tag although the quote is still open, so d is ordinary text.
    struct Case {
        const char* tag;
        const char* expected;
    } cases[] = {
        {"<#string_list List=tables    OnChange=\"submit()\">", "[string_list|List=tables|OnChange=submit()]"},
        {"<#x  a=1\r\n b=\"two words\"  >", "[x|a=1|b=two words]"},
        {"<#x a=one+two c=100%%25 d=%41>", "[x|a=one two|c=100%25|d=A]"},
        {"<#x a='q'u\"o\"te\tb>", "[x|a=quote\tb]"},
        {"<#x>", "[x]"},
        {"<#x a=1 b=\"c>d", "[x|a=1|b=c]d"},
    };
    for (const Case& c : cases) {
        RecordingHandler handler;
        EXPECT_EQ(expand({c.tag}, handler), std::string(c.expected) + "\r\n") << c.tag;
    }
}

TEST(WebscopePageProducer, WhiteSpaceAroundTheHashStillMakesATag)
{
    RecordingHandler handler;
    // A tag name cannot start with a digit: <#1x> yields an empty name and 1x as its first
    // parameter.
    EXPECT_EQ(expand({"< #a>|<# b>|<\t\r\n#  c d=1>|<#1x>"}, handler), "[a]|[b]|[c|d=1]|[|1x]\r\n");
}

TEST(WebscopePageProducer, DropsWhiteSpaceAfterALessThanThatBeginsNoTag)
{
    RecordingHandler handler;
    // The dropped white space may include a line end, so "<" followed by "  x" comes out as the
    // single line "<x".
    EXPECT_EQ(expand({"a <  b>", "<", "  x", "< <#t>"}, handler), "a <b>\r\n<x\r\n<[t]\r\n");
}

TEST(WebscopePageProducer, WithoutAHandlerTagsVanish)
{
    TPageProducer producer;
    producer.HTMLDoc = TStringList{"a<#t x=1>b"};
    EXPECT_EQ(producer.Content().Text(), "ab\r\n");
}

} // namespace
