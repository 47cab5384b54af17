// Make_Select and the HTML helpers.

#include "Web_Tools.h"

#include <gtest/gtest.h>

using namespace webscope;

TEST(WebscopeMakeSelect, BuildsOneOptionPerEntry)
{
    // The first '=' splits value from text, so "x=y=z" gives x and y=z. With nothing after the '='
    // the entry stays whole; with nothing before it the value is empty. The selection ignores
    // case, so "Alpha" marks both spellings.
    TStringList items{"alpha", "b=Bravo", "ends=", "=starts", "x=y=z", "ALPHA"};
    EXPECT_EQ(Make_Select("Databases", items, "Alpha", "submit()"),
              "<SELECT name=\"Databases\" onchange=\"submit()\" >\r\n"
              " <OPTION  VALUE=\"alpha\" selected >alpha\r\n"
              " <OPTION  VALUE=\"b\">Bravo\r\n"
              " <OPTION  VALUE=\"ends=\">ends=\r\n"
              " <OPTION  VALUE=\"\">starts\r\n"
              " <OPTION  VALUE=\"x\">y=z\r\n"
              " <OPTION  VALUE=\"ALPHA\" selected >ALPHA\r\n"
              "</SELECT>\r\n");
}

TEST(WebscopeMakeSelect, MatchesTheValueNotTheShownText)
{
    TStringList items{"b=Bravo", "c=Charlie"};
    // "bravo" is only the shown text of b, so nothing is marked. An empty script leaves the
    // onchange attribute out.
    EXPECT_EQ(Make_Select("tables", items, "bravo", ""),
              "<SELECT name=\"tables\">\r\n"
              " <OPTION  VALUE=\"b\">Bravo\r\n"
              " <OPTION  VALUE=\"c\">Charlie\r\n"
              "</SELECT>\r\n");
    EXPECT_EQ(Make_Select("tables", items, "B", ""),
              "<SELECT name=\"tables\">\r\n"
              " <OPTION  VALUE=\"b\" selected >Bravo\r\n"
              " <OPTION  VALUE=\"c\">Charlie\r\n"
              "</SELECT>\r\n");
}

TEST(WebscopeMakeSelect, EmptyListHasNoOptions)
{
    EXPECT_EQ(Make_Select("Databases", {}, "", "submit()"),
              "<SELECT name=\"Databases\" onchange=\"submit()\" >\r\n</SELECT>\r\n");
}

TEST(WebscopeMakeSelect, EncodesNamesThatHoldMarkup)
{
    // The selection is compared with the raw name, before encoding, and each half of a split entry
    // is encoded separately.
    TStringList items{"a\"b<c>&d", "k&=<v>"};
    EXPECT_EQ(Make_Select("tables", items, "a\"B<c>&d", ""),
              "<SELECT name=\"tables\">\r\n"
              " <OPTION  VALUE=\"a&quot;b&lt;c&gt;&amp;d\" selected >a&quot;b&lt;c&gt;&amp;d\r\n"
              " <OPTION  VALUE=\"k&amp;\">&lt;v&gt;\r\n"
              "</SELECT>\r\n");
}

TEST(WebscopeHtml, EncodesMarkupCharacters)
{
    EXPECT_EQ(HTML_Encode("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(HTML_Encode(""), "");
    // The explicit length keeps the NUL inside the string; it comes out as the replacement
    // character.
    EXPECT_EQ(HTML_Encode(std::string("a\0b", 3)), "a&#xFFFD;b");
}

TEST(WebscopeHtml, EncodesForAScriptStringInAnAttribute)
{
    EXPECT_EQ(JavaScript_Encode("Name_1 é"), "Name_1 é");
    // Quotes, backslash, markup characters and line breaks become \x escapes, which leaves nothing
    // that would end the script string or the attribute around it.
    EXPECT_EQ(JavaScript_Encode("a'b\"c\\d<e>&f\r\n"), "a\\x27b\\x22c\\x5Cd\\x3Ce\\x3E\\x26f\\x0D\\x0A");
}
